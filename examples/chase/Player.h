// The player of chase: walked a cell at a time with the arrow keys, stopped by
// the maze's walls; takes the coins it steps on and is caught by any guard it
// touches. Still once the round is over. The world owns it.
#pragma once

#include <zephel/zephel.h>

class ChaseGame;

class Player : public zp::Object {
 public:
  Player(ChaseGame* p_game, zp::Vector where);
  int eventHandler(const zp::Event* p_event) override;

 private:
  void walk(zp::Vector delta);

  ChaseGame* p_game;
  // Steps of the loop before a held key walks again.
  int cooldown;
  // The key last seen pressed and not yet released: the one a hold repeats.
  int held_key;
};
