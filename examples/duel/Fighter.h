// The two figures of duel. A Fighter is this side's own, walked with the arrow
// keys inside the arena; a Rival stands for the other side's and only moves
// when that side's updates are applied to it. The world owns both.
#pragma once

#include <zephel/zephel.h>

class Fighter : public zp::Object {
 public:
  // The sprite is "fighter-server" or "fighter-client", as the side.
  Fighter(const char* sprite, zp::Vector where);
  int eventHandler(const zp::Event* p_event) override;
  // One cell in the direction, unless the arena's wall is in the way.
  void walk(zp::Vector delta);
  // Keys walk only while the round is on.
  void setEnabled(bool new_enabled);

 private:
  bool enabled;
  // Steps of the loop before a held key walks again.
  int cooldown;
  // The key last seen pressed and not yet released: the one a hold repeats.
  int held_key;
};

class Rival : public zp::Object {
 public:
  explicit Rival(const char* sprite);
};

// The arena's walls run along these columns and rows.
inline constexpr int ARENA_LEFT = 5;
inline constexpr int ARENA_TOP = 3;
inline constexpr int ARENA_RIGHT = 74;
inline constexpr int ARENA_BOTTOM = 20;

// Creates the arena's four walls.
void buildArena();
