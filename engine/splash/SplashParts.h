// What the splash's two objects, the name and the insect, have in common:
// sprites drawn from rows of text, their set-up as spectral objects that
// listen for steps and keys, and how a key or an outside game over ends them.
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include <zephel/core/Color.h>

namespace zp {

class Animation;
class Event;
class Object;
class Sprite;

// A sprite with one frame for each drawing, every drawing height rows of
// width characters.
std::unique_ptr<Sprite> drawnSprite(int width, int height, Color color, const std::string& label,
                                    std::initializer_list<const char* const*> drawings);

// Shows the animation with the object's box taken from its sprite, names the
// object's type, makes it spectral and registers it for steps and keys.
void setUpSplashPart(Object& object, const Animation& animation, const std::string& type);

// An outside game over (0) or a key (key_result, setting game over) ends the
// part: it is marked for deletion and the handler returns the value given.
// Empty for any other event, which the part's own timeline handles.
std::optional<int> endSplashPart(Object& object, const Event* p_event, int key_result);

}  // namespace zp
