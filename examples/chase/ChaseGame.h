// The rules of chase: builds the maze's walls once, puts the player, the guards
// and the coins on it for each round, keeps the score and the coin count on
// view objects, and ends a round when a guard catches the player or the last
// coin is taken. R plays again, Escape quits. One per game, owned by the world.
#pragma once

#include <zephel/zephel.h>

#include "Maze.h"

class Coin;
class Player;

class ChaseGame : public zp::Object {
 public:
  enum State { PLAYING, CAUGHT, CLEARED };

  // Builds the walls and the view objects and starts the first round.
  explicit ChaseGame(const Maze& maze);
  int eventHandler(const zp::Event* p_event) override;

  // A guard touched the player: the round is lost.
  void caught();
  // The player stepped onto a coin: ten points, one coin fewer.
  void coinTaken(Coin* p_coin);
  // Clears the round's objects and starts a new one.
  void restart();

  State getState() const;
  int getScore() const;
  int getCoinsLeft() const;
  Player* getPlayer() const;
  const Maze& getMaze() const;

 private:
  void startRound();
  void endRound(State new_state, const char* sound, const char* message);

  Maze maze;
  State state;
  int score;
  int coins_left;
  Player* p_player;
  zp::ViewObject* p_score_view;
  zp::ViewObject* p_coins_view;
  zp::ViewObject* p_message;
};

// Plays a sound loaded under the label, if there is one.
void playSound(const char* label);
