#include "Creatures.h"

#include <algorithm>

#include "DelveGame.h"

zp::GridCell cellOf(const zp::Object& object) {
  return zp::GridCell{zp::PathFind::cellOf(object.getPosition().getX()),
                      zp::PathFind::cellOf(object.getPosition().getY())};
}

namespace {

// A box a hair short of the next cell, so that neighbours do not touch.
const zp::Box CELL_BOX(zp::Vector(-0.5f, -0.5f), 0.99f, 0.99f);

zp::Vector toWorld(zp::GridCell cell) { return zp::Vector(static_cast<float>(cell.x), static_cast<float>(cell.y)); }

}  // namespace

Player::Player(zp::GridCell where, int new_hit_points, int new_max_hit_points)
    : hit_points(new_hit_points), max_hit_points(new_max_hit_points) {
  setType("Player");
  setBox(CELL_BOX);
  setAltitude(3);
  setPosition(toWorld(where));
}

int Player::draw() {
  return zp::DisplayManager::getInstance().drawCharacter(getPosition(), U'@', zp::Rgba(255, 230, 120), LIT_FLOOR);
}

int Player::getHitPoints() const { return hit_points; }

int Player::getMaxHitPoints() const { return max_hit_points; }

void Player::hurt(int damage) { hit_points = std::clamp(hit_points - damage, 0, max_hit_points); }

Monster::Monster(zp::GridCell where, int new_max_hit_points)
    : hit_points(new_max_hit_points), max_hit_points(new_max_hit_points) {
  setType("Monster");
  setBox(CELL_BOX);
  setSolidness(zp::SPECTRAL);
  setAltitude(2);
  setPosition(toWorld(where));
}

int Monster::draw() {
  // Red while it hunts, a pale violet once it runs.
  const zp::Rgba ink = isFleeing() ? zp::Rgba(200, 140, 255) : zp::Rgba(255, 70, 60);
  return zp::DisplayManager::getInstance().drawCharacter(getPosition(), U'm', ink, LIT_FLOOR);
}

int Monster::getHitPoints() const { return hit_points; }

bool Monster::isFleeing() const { return hit_points > 0 && 2 * hit_points <= max_hit_points; }

void Monster::hurt(int damage) {
  hit_points = std::max(0, hit_points - damage);
  if (hit_points > 0) return;
  // Out of objectsAt and the drawing at once; deleted at the step's end.
  setActive(false);
  zp::WorldManager::getInstance().markForDelete(this);
}

bool Monster::isDead() const { return hit_points == 0; }
