// Which sprite an object shows, which frame is current and how long it has been
// shown. Every object holds one by value; the sprite is not owned.
#pragma once

#include <string>

#include <zephel/world/Box.h>
#include <zephel/world/Vector.h>

namespace zp {

class Sprite;

class Animation {
 public:
  Animation();
  virtual ~Animation() = default;
  Animation(const Animation&) = default;
  Animation& operator=(const Animation&) = default;

  // "sprite_name", "sprite_index" and "sprite_slowdown_count" as attribute
  // text, when the selection is "ALL", or empty with the animation changed, or
  // holds "ANIMATION,"; else an empty string. Writing clears the changed mark.
  virtual std::string serialize(std::string selection);
  // Applies those three items when present: the sprite (looked up by its label)
  // before the index, which the sprite change resets. Always 0.
  virtual int deserialize(std::string text);

  // Shows the sprite from frame 0 (null is stored too, keeping the old name);
  // the slowdown counter is left as it is.
  void setSprite(Sprite* p_new_sprite);
  Sprite* getSprite() const;

  void setName(std::string new_name);
  std::string getName() const;
  void setIndex(int new_index);
  int getIndex() const;
  // -1 freezes the animation on its current frame.
  void setSlowdownCount(int new_slowdown_count);
  int getSlowdownCount() const;

  // Whether anything changed since the flag was last cleared by serialization.
  bool isModified() const;

  // Draws the current frame centred on position, then advances the counters.
  int draw(Vector position);

  // The sprite's extent relative to the owner's position.
  Box getBox() const;

 private:
  Sprite* p_sprite;
  int index;
  int slowdown_count;
  std::string name;
  bool modified;
};

}  // namespace zp
