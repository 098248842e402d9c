/*
 * Tracks which frame of a sprite an object shows and steps through the frames as it is drawn. Each
 * draw shows the current frame, then counts toward the sprite's slowdown before moving on. Any
 * change that takes effect sets the modified flag.
 */
#include "Animation.h"

#include <utility>

#include "Sprite.h"

namespace zp {

Animation::Animation()
    : p_sprite(nullptr), index(0), slowdown_count(0), name(), modified(true) {}

void Animation::setSprite(Sprite* p_new_sprite) {
  if (p_new_sprite != nullptr) {
    // The name comes from the sprite's label. A null sprite keeps the old name, but the index
    // still goes back to the first frame.
    setName(p_new_sprite->getLabel());
  }
  p_sprite = p_new_sprite;
  modified = true;
  index = 0;
}

Sprite* Animation::getSprite() const { return p_sprite; }

void Animation::setName(std::string new_name) {
  if (new_name != name) {
    name = std::move(new_name);
    modified = true;
  }
}

std::string Animation::getName() const { return name; }

void Animation::setIndex(int new_index) {
  if (new_index != index) {
    index = new_index;
    modified = true;
  }
}

int Animation::getIndex() const { return index; }

void Animation::setSlowdownCount(int new_slowdown_count) {
  if (new_slowdown_count != slowdown_count) {
    slowdown_count = new_slowdown_count;
    modified = true;
  }
}

int Animation::getSlowdownCount() const { return slowdown_count; }

bool Animation::isModified() const { return modified; }

int Animation::draw(Vector position) {
  if (p_sprite == nullptr) {
    return 0;
  }
  const int result = p_sprite->draw(index, position, p_sprite->getTransparency());
  // A count of -1 freezes the animation: the current frame is drawn, but the index never moves.
  if (slowdown_count == -1) {
    return result;
  }
  // The counters move even when drawing failed (headless), so time still passes.
  slowdown_count++;
  // With a sprite slowdown of 4, the count goes 1, 2, 3, 4. On the fourth draw it resets and the
  // index moves one frame on. Past the last frame the index wraps to 0.
  if (slowdown_count >= p_sprite->getSlowdown()) {
    slowdown_count = 0;
    index++;
    if (index >= p_sprite->getFrameCount()) {
      index = 0;
    }
  }
  modified = true;
  return result;
}

Box Animation::getBox() const {
  if (p_sprite == nullptr) {
    // With no sprite, the box is the one-cell box centred on the position that an object starts
    // with.
    return Box(Vector(-0.5f, -0.5f), 0.99f, 0.99f);
  }
  const float w = static_cast<float>(p_sprite->getWidth());
  const float h = static_cast<float>(p_sprite->getHeight());
  // The box is centred on the position: a 4 x 2 sprite gives the corner (-2, -1).
  return Box(Vector(w * -1.0f * 0.5f, h * -1.0f * 0.5f), w, h);
}

}  // namespace zp
