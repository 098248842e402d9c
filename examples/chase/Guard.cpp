/*
 * Each step, a hunting guard runs plan, which starts a path search when the player has reached
 * another cell or the guard stands idle. The result comes back as a path event, which the base
 * handler turns into a followed route. A failed search makes plan wait RETRY_DELAY steps, and
 * touching the target calls the game's caught.
 */
#include "Guard.h"

#include "ChaseGame.h"
#include "Player.h"

namespace {

constexpr int RETRY_DELAY = 15;

zp::Vector cellOf(zp::Vector position) {
  return zp::Vector(static_cast<float>(zp::PathFind::cellOf(position.getX())),
                    static_cast<float>(zp::PathFind::cellOf(position.getY())));
}

}  // namespace

Guard::Guard(ChaseGame* p_new_game, Player* p_new_target, zp::Vector where)
    : p_game(p_new_game), p_target(p_new_target), hunting(true), planned_for(-1, -1), retry(0), searches(0) {
  setType("Guard");
  setSprite("guard");
  setBox(zp::Box(zp::Vector(-0.5f, -0.5f), 0.99f, 0.99f));
  // SOFT: touching the player is reported; the route keeps it off the walls.
  setSolidness(zp::SOFT);
  setAltitude(3);
  setPosition(where);
  // The speed a followed route moves at; no direction until there is one.
  setVelocity(zp::Vector(GUARD_SPEED, 0));
  setDirectionTo(where);
  registerInterest(zp::STEP_EVENT);
}

int Guard::eventHandler(const zp::Event* p_event) {
  if (p_event->getType() == zp::STEP_EVENT) {
    if (hunting) plan();
    return 1;
  }
  if (p_event->getType() == zp::COLLISION_EVENT) {
    const auto* p_collision = dynamic_cast<const zp::EventCollision*>(p_event);
    if (p_collision->getObject1() == p_target || p_collision->getObject2() == p_target) p_game->caught();
    return 1;
  }
  if (p_event->getType() == zp::PATH_EVENT) {
    const auto* p_path_event = dynamic_cast<const zp::EventPath*>(p_event);
    if (p_path_event->getResult() == zp::PATH_FOUND)
      route = p_path_event->getPath();
    else
      retry = RETRY_DELAY;
    // The engine's own handling stores the route and starts following it.
    zp::Object::eventHandler(p_event);
    // A search started before stop() still delivers its route, and the base handler would set the
    // guard walking again.
    if (!hunting) setFollowPath(false);
    return 1;
  }
  return 0;
}

void Guard::stop() {
  hunting = false;
  setFollowPath(false);
  setVelocity(zp::Vector(0, 0));
}

zp::Path Guard::getRoute() const { return route; }

int Guard::getSearches() const { return searches; }

void Guard::plan() {
  if (retry > 0) {
    retry--;
    return;
  }
  const zp::Vector target_cell = cellOf(p_target->getPosition());
  const bool moved = !(target_cell == planned_for);
  // Idle means following no route, with no search under way.
  const bool idle = !getFollowPath() && getPathFind() == nullptr;
  if (!moved && !idle) return;
  // planned_for and searches change only when the search starts, so a refused start is tried again
  // on the next step.
  if (findPath(p_target) == 0) {
    planned_for = target_cell;
    searches++;
  }
}
