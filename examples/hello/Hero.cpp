#include "Hero.h"

namespace {

// A held key walks every fourth step of the loop: about eight cells a second.
constexpr int HOLD_DELAY = 4;

void play(const char* label) {
  zp::Sound* p_sound = zp::ResourceManager::getInstance().getSound(label);
  if (p_sound != nullptr) p_sound->play(false);
}

}  // namespace

Hero::Hero() : steps(0), cooldown(0), held_key(zp::Keyboard::UNDEFINED_KEY) {
  setType("Hero");
  setSprite("hero");
  // A sprite's box covers its cells edge to edge, and edges touch: a hair
  // smaller, the hero may stand right beside a wall without touching it.
  setBox(zp::Box(zp::Vector(-0.5f, -0.5f), 0.99f, 0.99f));
  setPosition(zp::Vector(20, 8));
  registerInterest(zp::KEYBOARD_EVENT);
  registerInterest(zp::STEP_EVENT);
}

int Hero::eventHandler(const zp::Event* p_event) {
  if (p_event->getType() == zp::STEP_EVENT) {
    if (cooldown > 0) cooldown--;
    return 1;
  }
  if (p_event->getType() == zp::KEYBOARD_EVENT) {
    keyboard(dynamic_cast<const zp::EventKeyboard*>(p_event));
    return 1;
  }
  if (p_event->getType() == zp::COLLISION_EVENT) {
    collide(dynamic_cast<const zp::EventCollision*>(p_event));
    return 1;
  }
  return 0;
}

int Hero::getSteps() const { return steps; }

void Hero::keyboard(const zp::EventKeyboard* p_keyboard) {
  int action = p_keyboard->getKeyboardAction();
  const int key = p_keyboard->getKey();
  // Held keys are read for the whole display, so a key held down for another
  // window is seen here too: only a key this window saw pressed repeats.
  if (action == zp::Keyboard::KEY_RELEASED) {
    if (key == held_key) held_key = zp::Keyboard::UNDEFINED_KEY;
    return;
  }
  if (action == zp::Keyboard::KEY_PRESSED) held_key = key;
  if (key == zp::Keyboard::ESCAPE && action == zp::Keyboard::KEY_PRESSED) {
    zp::GameManager::getInstance().setGameOver();
    return;
  }
  // A press walks at once; a held key repeats after the delay.
  if (action == zp::Keyboard::KEY_DOWN && (key != held_key || cooldown > 0)) return;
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
      return;
  }
  cooldown = HOLD_DELAY;
}

void Hero::walk(zp::Vector delta) {
  // The world refuses the move when a HARD object is in the way, and tells
  // both objects of every collision either way.
  if (zp::WorldManager::getInstance().moveObject(this, getPosition() + delta) != 0) return;
  steps++;
  zp::EventView count(STEPS_LABEL, 1, true);
  zp::WorldManager::getInstance().onEvent(&count);
}

void Hero::collide(const zp::EventCollision* p_collision) {
  zp::Object* p_other = p_collision->getObject1() == this ? p_collision->getObject2() : p_collision->getObject1();
  if (p_other->getType() == "Wall") {
    play("bump");
  } else if (p_other->getType() == "Puddle") {
    play("splash");
    zp::Vector where = p_collision->getPosition();
    zp::LogManager::getInstance().writeLog("Hero::collide(): Splash! Into the puddle at (%d, %d).",
                                           static_cast<int>(where.getX()), static_cast<int>(where.getY()));
  }
}
