/*
 * Once taken, a coin refuses to count again and leaves its deletion to the world at the step's
 * end.
 */
#include "Coin.h"

Coin::Coin(zp::Vector where) : taken(false) {
  setType("Coin");
  setSprite("coin");
  setBox(zp::Box(zp::Vector(-0.5f, -0.5f), 0.99f, 0.99f));
  setSolidness(zp::SOFT);
  setAltitude(1);
  setPosition(where);
}

bool Coin::isTaken() const { return taken; }

void Coin::take() {
  taken = true;
  zp::WorldManager::getInstance().markForDelete(this);
}
