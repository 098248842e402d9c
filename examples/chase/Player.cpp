#include "Player.h"

#include "ChaseGame.h"
#include "Coin.h"

namespace {

// A held key walks every fourth step: a little faster than the guards.
constexpr int HOLD_DELAY = 4;

}  // namespace

Player::Player(ChaseGame* p_new_game, zp::Vector where)
    : p_game(p_new_game), cooldown(0), held_key(zp::Keyboard::UNDEFINED_KEY) {
  setType("Player");
  setSprite("player");
  setBox(zp::Box(zp::Vector(-0.5f, -0.5f), 0.99f, 0.99f));
  setAltitude(3);
  setPosition(where);
  registerInterest(zp::KEYBOARD_EVENT);
  registerInterest(zp::STEP_EVENT);
}

int Player::eventHandler(const zp::Event* p_event) {
  if (p_event->getType() == zp::STEP_EVENT) {
    if (cooldown > 0) cooldown--;
    return 1;
  }
  if (p_event->getType() == zp::COLLISION_EVENT) {
    const auto* p_collision = dynamic_cast<const zp::EventCollision*>(p_event);
    zp::Object* p_other = p_collision->getObject1() == this ? p_collision->getObject2() : p_collision->getObject1();
    if (p_other->getType() == "Coin") p_game->coinTaken(static_cast<Coin*>(p_other));
    if (p_other->getType() == "Guard") p_game->caught();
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
  if (p_game->getState() != ChaseGame::PLAYING) return 1;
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

void Player::walk(zp::Vector delta) {
  // Refused when a wall is in the way; coins and guards are told either way.
  zp::WorldManager::getInstance().moveObject(this, getPosition() + delta);
}
