/*
 * Turns a text map into a Maze, and the maze into world objects. load reads the whole file and
 * hands it to parse, which lets the engine's TextMap read the cells and then checks the size
 * against the window and the counts of player starts, guards and coins. Only when every check
 * passes does it replace the map, the start cells and the origin, so a failed parse leaves the
 * last maze's cells as they were. toWorld and toCell shift cells by the origin, buildWalls makes
 * one Wall per horizontal run of wall cells, and Floor redraws the floor cells each frame, lit
 * around the player.
 */
#include "Maze.h"

#include "ChaseGame.h"
#include "Player.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

constexpr int MAX_GUARDS = 4;

}  // namespace

int Maze::load(const std::string& filename) {
  std::ifstream file(filename);
  if (!file) {
    return fail("Maze::load(): Error! Cannot open '%s'.", filename.c_str());
  }
  std::stringstream text;
  text << file.rdbuf();
  return parse(text.str());
}

int Maze::parse(const std::string& text) {
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  const int max_width = display.getColumns();
  // These are the rows under the score line: a 25-row window leaves 23.
  const int max_height = display.getRows() - MAZE_TOP;

  zp::MapLegend legend;
  legend.addWall('#');
  legend.addFloor('.');
  legend.addFloor(' ');
  legend.addSpawn('o', "coin");
  legend.addSpawn('P', "player");
  legend.addSpawn('G', "guard");
  zp::TextMap new_map;
  zp::TextMapError map_error;
  // The reader's refusal is worded here, as the maze's own.
  if (new_map.parse(text, legend, map_error) != 0) {
    // A reader error past the last row that fits is reported as too many rows, at the first row
    // that does not fit.
    if (map_error.line > max_height)
      return fail("Maze::parse(): Error line %d! The map has more than %d rows.", max_height + 1, max_height);
    if (map_error.line == 0) return fail("Maze::parse(): Error! %s", map_error.reason.c_str());
    return fail("Maze::parse(): Error line %d! %s", map_error.line, map_error.reason.c_str());
  }
  if (new_map.getHeight() > max_height) {
    return fail("Maze::parse(): Error line %d! The map has more than %d rows.", max_height + 1, max_height);
  }
  if (new_map.getWidth() > max_width) {
    return fail("Maze::parse(): Error line %d! Row of %d cells, more than the window's %d.", 1, new_map.getWidth(),
                max_width);
  }
  const std::vector<zp::Vector> players = new_map.getSpawns("player");
  if (players.size() > 1) {
    return fail("Maze::parse(): Error line %d! A second player start 'P' in column %d.",
                static_cast<int>(players[1].getY()) + 1, static_cast<int>(players[1].getX()) + 1);
  }
  const std::vector<zp::Vector> guards = new_map.getSpawns("guard");
  if (guards.size() > static_cast<size_t>(MAX_GUARDS)) {
    return fail("Maze::parse(): Error line %d! More than %d guards.", static_cast<int>(guards[MAX_GUARDS].getY()) + 1,
                MAX_GUARDS);
  }
  // A second player or a fifth guard is reported before a missing player.
  if (players.empty()) {
    return fail("Maze::parse(): Error! No player start 'P' in the map.");
  }
  const std::vector<zp::Vector> coin_cells = new_map.getSpawns("coin");
  if (coin_cells.empty()) {
    return fail("Maze::parse(): Error! No coin 'o' in the map.");
  }

  const auto cellOf = [](zp::Vector v) { return Cell{static_cast<int>(v.getX()), static_cast<int>(v.getY())}; };
  // Every check has passed; from here on the maze is replaced.
  map = new_map;
  player_start = cellOf(players[0]);
  guard_starts.clear();
  for (const zp::Vector& v : guards) guard_starts.push_back(cellOf(v));
  coins.clear();
  for (const zp::Vector& v : coin_cells) coins.push_back(cellOf(v));
  // The map is centred across the window: a 30-cell map in an 80-column window starts at column
  // 25, and an odd gap rounds down.
  origin_x = (max_width - new_map.getWidth()) / 2;
  origin_y = MAZE_TOP;
  return 0;
}

std::string Maze::getError() const { return error; }

int Maze::fail(const char* fmt, ...) {
  char text[256];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  error = text;
  zp::LogManager::getInstance().writeLog("%s", text);
  return -1;
}

int Maze::getWidth() const { return map.getWidth(); }

int Maze::getHeight() const { return map.getHeight(); }

bool Maze::isWall(Cell cell) const { return map.isWall(cell.x, cell.y); }

Cell Maze::getPlayerStart() const { return player_start; }

const std::vector<Cell>& Maze::getGuardStarts() const { return guard_starts; }

const std::vector<Cell>& Maze::getCoins() const { return coins; }

// Cell (3, 4) with origin (25, 2) becomes world position (28, 6).
zp::Vector Maze::toWorld(Cell cell) const {
  return zp::Vector(static_cast<float>(cell.x + origin_x), static_cast<float>(cell.y + origin_y));
}

Cell Maze::toCell(zp::Vector world) const {
  return Cell{zp::PathFind::cellOf(world.getX()) - origin_x, zp::PathFind::cellOf(world.getY()) - origin_y};
}

void Maze::buildWalls() const {
  for (int y = 0; y < getHeight(); y++) {
    int x = 0;
    while (x < getWidth()) {
      if (!isWall(Cell{x, y})) {
        x++;
        continue;
      }
      std::u32string glyphs;
      // The run ends at the first floor cell or at the map's edge; x then skips past all of its
      // cells.
      for (int run = x; run < getWidth() && isWall(Cell{run, y}); run++) glyphs += wallGlyph(Cell{run, y});
      new Wall(toWorld(Cell{x, y}), glyphs);
      x += static_cast<int>(glyphs.size());
    }
  }
}

char32_t Maze::wallGlyph(Cell cell) const {
  // Only walls inside the map join: the map's edge is no wall to draw to.
  const auto wall = [this](int x, int y) { return x >= 0 && y >= 0 && x < getWidth() && y < getHeight() && isWall(Cell{x, y}); };
  // Each neighbour has its own bit, up 1, down 2, left 4 and right 8: walls above and to the right
  // give index 9.
  const int up = wall(cell.x, cell.y - 1) ? 1 : 0;
  const int down = wall(cell.x, cell.y + 1) ? 2 : 0;
  const int left = wall(cell.x - 1, cell.y) ? 4 : 0;
  const int right = wall(cell.x + 1, cell.y) ? 8 : 0;
  // Indexed by up + down + left + right.
  static const char32_t GLYPHS[16] = {
      U'\u25A0', U'\u2502', U'\u2502', U'\u2502',  // alone, up, down, up and down
      U'\u2500', U'\u2518', U'\u2510', U'\u2524',  // left, with up, down, both
      U'\u2500', U'\u2514', U'\u250C', U'\u251C',  // right, with up, down, both
      U'\u2500', U'\u2534', U'\u252C', U'\u253C',  // left and right, with up, down, both
  };

  return GLYPHS[up + down + left + right];
}

// A run of five cells gets a box 4.99 wide, starting half a cell left of the first cell.
Wall::Wall(zp::Vector first_cell, std::u32string new_glyphs) : glyphs(std::move(new_glyphs)) {
  setType("Wall");
  setPosition(first_cell);
  // Box edges belong to the box: a hair short of the next cell, so that
  // whoever stands beside the wall does not touch it.
  setBox(zp::Box(zp::Vector(-0.5f, -0.5f), static_cast<float>(glyphs.size()) - 0.01f, 0.99f));
}

int Wall::draw() {
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  // The i-th glyph is drawn i cells to the right of the first cell.
  for (size_t i = 0; i < glyphs.size(); i++)
    display.drawCharacter(getPosition() + zp::Vector(static_cast<float>(i), 0), glyphs[i], zp::Rgba(110, 150, 255),
                          zp::Rgba(16, 22, 64));
  return 0;
}

Floor::Floor(const Maze& new_maze, const ChaseGame& new_game) : maze(new_maze), game(new_game) {
  setType("Floor");
  setSolidness(zp::SPECTRAL);
  // Under the coins, the guards and the player.
  setAltitude(0);
}

bool Floor::isAlwaysInView() const { return true; }

int Floor::draw() {
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  const Player* p_player = game.getPlayer();
  // Before the first round there is no player, so the lantern stands on the player's start cell.
  const Cell lantern = p_player != nullptr ? maze.toCell(p_player->getPosition()) : maze.getPlayerStart();
  for (int y = 0; y < maze.getHeight(); y++) {
    for (int x = 0; x < maze.getWidth(); x++) {
      if (maze.isWall(Cell{x, y})) continue;
      const float dx = static_cast<float>(x - lantern.x);
      // Cells are about twice as high as they are wide.
      const float dy = 2.0f * static_cast<float>(y - lantern.y);
      // Light falls off linearly to zero at distance 14: dx 3 and dy 2 rows (4 after doubling)
      // give distance 5 and a light of about 0.64.
      const float light = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy) / 14.0f);
      // A light of 0.64 makes the background (75, 50, 29), since the casts cut off fractions; full
      // light gives (110, 72, 32).
      const zp::Rgba paper(static_cast<unsigned char>(14 + 96 * light), static_cast<unsigned char>(12 + 60 * light),
                           static_cast<unsigned char>(24 + 8 * light));
      // A shade in the dark, a dot where the lantern reaches.
      const char32_t ground = light > 0.35f ? U'\u00B7' : light > 0.0f ? U'\u2591' : U' ';
      display.drawCharacter(maze.toWorld(Cell{x, y}), ground, zp::Rgba(120, 100, 80), paper);
    }
  }
  return 0;
}
