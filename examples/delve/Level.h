// One level of delve: rooms and corridors from the engine's generator, with
// the player's start, the stairs down and the monsters written into the map's
// text and read back through a legend, as a map made by hand would be. The
// walls become the world's HARD walls; the level keeps a grid of them for
// sight and for the monsters' way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <zephel/zephel.h>

// Map rows on the screen: the two rows below are the status and the message.
inline constexpr int LEVEL_WIDTH = 80;
inline constexpr int LEVEL_HEIGHT = 21;

class Level {
 public:
  // The level of that depth made from the seed: the same seed and depth make
  // the same level on every machine. 0; -1 with the generator's line logged.
  int generate(int depth, std::uint32_t seed);
  // Reads a level from its text: '#' wall, '.' floor, '+' door, '@' the
  // player's start, '>' the stairs, 'm' a monster. 0; -1 with one line,
  // "Level::parse(): Error line N! ..." or "Level::parse(): Error! ...".
  int parse(const std::string& text);

  // Makes the walls in the world: HARD, drawn by the game, not by themselves,
  // since what is drawn depends on what the player has seen.
  void buildWalls() const;

  int getWidth() const;
  int getHeight() const;
  bool isWall(int x, int y) const;
  // The character of the cell as the map has it ('#', '.', '+' or '>'); the
  // starts of the player and the monsters are floor.
  char32_t getGlyph(int x, int y) const;
  const zp::BitGrid& getWalls() const;
  zp::GridCell getPlayerStart() const;
  zp::GridCell getStairs() const;
  const std::vector<zp::GridCell>& getMonsterStarts() const;
  // The map's text, as parse reads it.
  const std::string& getText() const;

 private:
  std::string text;
  zp::TextMap map;
  zp::BitGrid walls;
  zp::GridCell player_start{0, 0};
  zp::GridCell stairs{0, 0};
  std::vector<zp::GridCell> monster_starts;
};
