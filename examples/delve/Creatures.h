// The player and the monsters of delve: plain objects with hit points, moved
// a cell a turn by the game, which keeps the rules. The world owns them.
#pragma once

#include <zephel/zephel.h>

// The player: HARD, so the world's walls refuse its moves. Drawn as '@'.
class Player : public zp::Object {
 public:
  Player(zp::GridCell where, int hit_points, int max_hit_points);
  int draw() override;

  int getHitPoints() const;
  int getMaxHitPoints() const;
  // Takes the damage (a negative one heals), kept within 0 and the maximum.
  void hurt(int damage);

 private:
  int hit_points;
  int max_hit_points;
};

// A monster: hunts the player down the game's shared map and runs away down
// the flee map once hurt to half its hit points. SPECTRAL: the game moves it
// onto cells it has checked. Drawn as 'm'; the game makes it visible only
// while the player can see it.
class Monster : public zp::Object {
 public:
  Monster(zp::GridCell where, int max_hit_points);
  int draw() override;

  int getHitPoints() const;
  // Whether it is hurt enough to flee.
  bool isFleeing() const;
  // Takes the damage; at 0 hit points it is dead and leaves the world.
  void hurt(int damage);
  bool isDead() const;

 private:
  int hit_points;
  int max_hit_points;
};

// The cell an object stands on.
zp::GridCell cellOf(const zp::Object& object);
