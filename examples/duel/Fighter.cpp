#include "Fighter.h"

namespace {

constexpr int HOLD_DELAY = 4;

// A run of wall cells, drawn as '#'.
class Wall : public zp::Object {
 public:
  Wall(int x, int y, int new_width, int new_height) : width(new_width), height(new_height) {
    setType("Wall");
    setPosition(zp::Vector(static_cast<float>(x), static_cast<float>(y)));
    // Box edges belong to the box: a hair short of the next cell.
    setBox(zp::Box(zp::Vector(-0.5f, -0.5f), width - 0.01f, height - 0.01f));
  }
  int draw() override {
    for (int dy = 0; dy < height; dy++)
      for (int dx = 0; dx < width; dx++)
        zp::DisplayManager::getInstance().drawCharacter(
            getPosition() + zp::Vector(static_cast<float>(dx), static_cast<float>(dy)), '#', zp::WHITE);
    return 0;
  }

 private:
  int width;
  int height;
};

}  // namespace

Fighter::Fighter(const char* sprite, zp::Vector where)
    : enabled(false), cooldown(0), held_key(zp::Keyboard::UNDEFINED_KEY) {
  setType("Fighter");
  setSprite(sprite);
  setBox(zp::Box(zp::Vector(-0.5f, -0.5f), 0.99f, 0.99f));
  setPosition(where);
  registerInterest(zp::KEYBOARD_EVENT);
  registerInterest(zp::STEP_EVENT);
}

int Fighter::eventHandler(const zp::Event* p_event) {
  if (p_event->getType() == zp::STEP_EVENT) {
    if (cooldown > 0) cooldown--;
    return 1;
  }
  if (p_event->getType() != zp::KEYBOARD_EVENT) return 0;
  const auto* p_keyboard = dynamic_cast<const zp::EventKeyboard*>(p_event);
  const int action = p_keyboard->getKeyboardAction();
  const int key = p_keyboard->getKey();
  // Held keys are read for the whole display, so a key held down for another
  // window is seen here too: only a key this window saw pressed repeats.
  if (action == zp::Keyboard::KEY_RELEASED) {
    if (key == held_key) held_key = zp::Keyboard::UNDEFINED_KEY;
    return 1;
  }
  if (action == zp::Keyboard::KEY_PRESSED) held_key = key;
  if (action == zp::Keyboard::KEY_DOWN && (key != held_key || cooldown > 0)) return 1;
  if (!enabled) return 1;
  switch (key) {
    case zp::Keyboard::LEFTARROW:
      walk(zp::Vector(-1, 0));
      break;
    case zp::Keyboard::RIGHTARROW:
      walk(zp::Vector(1, 0));
      break;
    case zp::Keyboard::UPARROW:
      walk(zp::Vector(0, -1));
      break;
    case zp::Keyboard::DOWNARROW:
      walk(zp::Vector(0, 1));
      break;
    default:
      return 1;
  }
  cooldown = HOLD_DELAY;
  return 1;
}

void Fighter::walk(zp::Vector delta) { zp::WorldManager::getInstance().moveObject(this, getPosition() + delta); }

void Fighter::setEnabled(bool new_enabled) { enabled = new_enabled; }

Rival::Rival(const char* sprite) {
  setType("Rival");
  setSprite(sprite);
  // It is where the other side says; nothing here may stop it.
  setSolidness(zp::SPECTRAL);
  setVisible(false);
}

void buildArena() {
  const int width = ARENA_RIGHT - ARENA_LEFT + 1;
  const int height = ARENA_BOTTOM - ARENA_TOP + 1;
  new Wall(ARENA_LEFT, ARENA_TOP, width, 1);
  new Wall(ARENA_LEFT, ARENA_BOTTOM, width, 1);
  new Wall(ARENA_LEFT, ARENA_TOP + 1, 1, height - 2);
  new Wall(ARENA_RIGHT, ARENA_TOP + 1, 1, height - 2);
}
