// A guard of chase: asks the path finder for a route to the player and follows
// it, asking again whenever the player has moved to another cell. SOFT, so it
// is reported touching the player. The world owns it.
#pragma once

#include <zephel/zephel.h>

class ChaseGame;
class Player;

class Guard : public zp::Object {
 public:
  Guard(ChaseGame* p_game, Player* p_target, zp::Vector where);
  int eventHandler(const zp::Event* p_event) override;
  // Stands still for the rest of the round.
  void stop();
  // The route of the last search that found one, as it was found.
  zp::Path getRoute() const;
  // How many searches this guard has started.
  int getSearches() const;

 private:
  // Starts a search when the player is on another cell than the last one
  // searched for, or when the guard stands still with no search under way.
  void plan();

  ChaseGame* p_game;
  Player* p_target;
  bool hunting;
  zp::Vector planned_for;
  // Steps to wait before searching again after a search that found no route.
  int retry;
  zp::Path route;
  int searches;
};

// Cells per step of the loop: the player, a cell every fourth step, is faster.
inline constexpr float GUARD_SPEED = 0.2f;
