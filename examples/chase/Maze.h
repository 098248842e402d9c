// The maze of chase, read from a text map through the engine's map reader:
// one row of cells per line, '#' a wall, '.' or ' ' floor, 'o' a coin on the
// floor, 'P' where the player starts and 'G' where a guard starts. A plain
// value; buildWalls() makes the world's walls.
#pragma once

#include <string>
#include <vector>

#include <zephel/zephel.h>

struct Cell {
  int x = 0;
  int y = 0;
  bool operator==(const Cell& other) const { return x == other.x && y == other.y; }
  bool operator!=(const Cell& other) const { return !(*this == other); }
};

class Maze {
 public:
  // Reads the map file: 0, or -1 with the line number and what was wrong in
  // the log, as "Maze::load(): Error line N! ...". A failed load keeps nothing.
  int load(const std::string& filename);
  // Reads a map from its text; the same rules and messages.
  int parse(const std::string& text);

  int getWidth() const;
  int getHeight() const;
  // Whether the map cell is a wall; cells outside the map count as walls.
  bool isWall(Cell cell) const;
  Cell getPlayerStart() const;
  const std::vector<Cell>& getGuardStarts() const;
  const std::vector<Cell>& getCoins() const;

  // The world position of a map cell: the map is centred across the window
  // and starts below the two rows of the score line.
  zp::Vector toWorld(Cell cell) const;
  Cell toCell(zp::Vector world) const;

  // Creates the walls, one HARD object per horizontal run of wall cells, each
  // cell drawn with the line-drawing character that joins it to its
  // neighbours.
  void buildWalls() const;
  // The line-drawing character of a wall cell: its lines run towards the
  // wall cells beside it.
  char32_t wallGlyph(Cell cell) const;
  // The message of the last failed load or parse, as it was logged.
  std::string getError() const;

 private:
  // Logs the message and keeps it as the error; -1.
  int fail(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

  std::string error;
  zp::TextMap map;
  Cell player_start;
  std::vector<Cell> guard_starts;
  std::vector<Cell> coins;
  int origin_x = 0;
  int origin_y = 0;
};

// A horizontal run of wall cells, drawn with line-drawing characters.
class Wall : public zp::Object {
 public:
  Wall(zp::Vector first_cell, std::u32string glyphs);
  int draw() override;

 private:
  std::u32string glyphs;
};

class ChaseGame;

// The floor of the maze, lit by the player's lantern: each floor cell's
// background fades from a warm light around the player to the dark, in
// steps of colour no palette of eight could show. Draws under everything.
class Floor : public zp::Object {
 public:
  Floor(const Maze& maze, const ChaseGame& game);
  int draw() override;
  // It covers the whole maze, whatever its own box.
  bool isAlwaysInView() const override;

 private:
  const Maze& maze;
  const ChaseGame& game;
};

// Rows above the maze, kept for the score line.
inline constexpr int MAZE_TOP = 2;
