// The rules of delve, a turn at a time: each arrow the player presses moves
// or attacks, then every monster near enough takes its turn, all stepping
// down one shared map of the way to the player (or, once hurt, down the flee
// map made from it). Draws the level as the player knows it: the cells in
// sight bright, the cells seen before dim, the rest blank; a status line and
// a message line below. Saves the game to a file and loads it again. One per
// game, owned by the world.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <zephel/zephel.h>

#include "Level.h"

class Monster;
class Player;

// The paper of a floor cell in sight; creatures are drawn on it.
inline const zp::Rgba LIT_FLOOR(40, 34, 28);
// How far the player sees.
inline constexpr int SIGHT_RADIUS = 8;
// How far (in steps) a monster notices the player.
inline constexpr int SCENT_RANGE = 12;
inline constexpr int PLAYER_HIT_POINTS = 20;

class DelveGame : public zp::Object {
 public:
  enum State { PLAYING, DEAD };

  DelveGame();
  int eventHandler(const zp::Event* p_event) override;
  int draw() override;
  // It covers the whole level, whatever its own box.
  bool isAlwaysInView() const override;

  // A new game on depth 1, its seed drawn from the engine's random stream.
  int newGame();
  // Plays the level from now on, on the depth with that seed: the world's
  // walls, the player (with these hit points; a new one when 0) and the
  // monsters are made anew.
  void enter(const Level& new_level, int new_depth, std::uint32_t new_seed, int hit_points = 0);
  // The player's turn: a step (or a bump, which attacks a monster), then the
  // monsters' turns. A step into a wall takes no turn. (0, 0) waits a turn.
  void act(int dx, int dy);

  // Writes the game to the file: depth, seed, the player and the random
  // stream, as attribute text. 0, with
  // "Delve: Saved to '%s': depth %d, at (%d,%d), %d hit points."; after
  // death the file is removed instead and nothing is written
  // ("Delve: The game is over; no save."). -1 with
  // "Delve: Error! Cannot write the save '%s'.".
  int save(const std::string& filename) const;
  // Reads a game the file holds and plays it: 0, with
  // "Delve: Loaded '%s': depth %d."; 1 when there is no such file; -1, the
  // game untouched, with "Delve: Error! Save '%s' refused: <what is wrong>."
  int load(const std::string& filename);

  State getState() const;
  int getDepth() const;
  std::uint32_t getSeed() const;
  int getKills() const;
  Player* getPlayer() const;
  const Level& getLevel() const;
  // The living monsters, in the order they act.
  std::vector<Monster*> getMonsters() const;
  const std::string& getMessage() const;
  // Whether the player sees the cell now; whether it has ever seen it.
  bool canSee(int x, int y) const;
  bool hasSeen(int x, int y) const;
  // The map the monsters hunt by, as of the last turn.
  const zp::DijkstraMap& getHuntMap() const;

 private:
  void monstersTurn();
  void attack(Monster* p_monster);
  void descend();
  void look();
  // Logs "Delve: <text>" and shows the text on the message line.
  void say(const std::string& text);
  // Removes the level's walls, monsters and player from the world.
  void clearLevel();

  State state;
  Level level;
  int depth;
  std::uint32_t seed;
  int kills;
  Player* p_player;
  std::vector<Monster*> monsters;
  zp::FieldOfView view;
  std::vector<bool> seen;
  zp::DijkstraMap hunt;
  zp::DijkstraMap flee;
  std::string message;
};

// Plays a sound loaded under the label, if there is one.
void playSound(const char* label);
