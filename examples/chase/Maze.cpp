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
  const int max_height = display.getRows() - MAZE_TOP;

  std::vector<std::string> new_rows;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    new_rows.push_back(line);
  }
  // A last line feed ends the last row; it does not start an empty one.
  while (!new_rows.empty() && new_rows.back().empty()) new_rows.pop_back();
  if (new_rows.empty()) {
    return fail("Maze::parse(): Error! The map has no rows.");
  }
  if (static_cast<int>(new_rows.size()) > max_height) {
    return fail("Maze::parse(): Error line %d! The map has more than %d rows.", max_height + 1, max_height);
  }

  const size_t width = new_rows[0].size();
  Cell new_player_start;
  bool have_player = false;
  std::vector<Cell> new_guards;
  std::vector<Cell> new_coins;
  for (size_t y = 0; y < new_rows.size(); y++) {
    const int line_number = static_cast<int>(y) + 1;
    const std::string& row = new_rows[y];
    if (row.size() != width) {
      return fail("Maze::parse(): Error line %d! Row of %d cells, expected %d.", line_number,
                  static_cast<int>(row.size()), static_cast<int>(width));
    }
    if (static_cast<int>(width) > max_width) {
      return fail("Maze::parse(): Error line %d! Row of %d cells, more than the window's %d.", line_number,
                  static_cast<int>(width), max_width);
    }
    for (size_t x = 0; x < row.size(); x++) {
      const Cell cell{static_cast<int>(x), static_cast<int>(y)};
      const char c = row[x];
      if (c == 'P') {
        if (have_player) {
          return fail("Maze::parse(): Error line %d! A second player start 'P' in column %d.", line_number, cell.x + 1);
        }
        have_player = true;
        new_player_start = cell;
      } else if (c == 'G') {
        if (static_cast<int>(new_guards.size()) == MAX_GUARDS) {
          return fail("Maze::parse(): Error line %d! More than %d guards.", line_number, MAX_GUARDS);
        }
        new_guards.push_back(cell);
      } else if (c == 'o') {
        new_coins.push_back(cell);
      } else if (c != '#' && c != '.' && c != ' ') {
        return fail("Maze::parse(): Error line %d! Unknown character '%c' in column %d.", line_number, c, cell.x + 1);
      }
    }
  }
  if (!have_player) {
    return fail("Maze::parse(): Error! No player start 'P' in the map.");
  }
  if (new_coins.empty()) {
    return fail("Maze::parse(): Error! No coin 'o' in the map.");
  }

  rows = new_rows;
  player_start = new_player_start;
  guard_starts = new_guards;
  coins = new_coins;
  origin_x = (max_width - static_cast<int>(width)) / 2;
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

int Maze::getWidth() const { return rows.empty() ? 0 : static_cast<int>(rows[0].size()); }

int Maze::getHeight() const { return static_cast<int>(rows.size()); }

bool Maze::isWall(Cell cell) const {
  if (cell.y < 0 || cell.y >= getHeight() || cell.x < 0 || cell.x >= getWidth()) return true;
  return rows[static_cast<size_t>(cell.y)][static_cast<size_t>(cell.x)] == '#';
}

Cell Maze::getPlayerStart() const { return player_start; }

const std::vector<Cell>& Maze::getGuardStarts() const { return guard_starts; }

const std::vector<Cell>& Maze::getCoins() const { return coins; }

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
      for (int run = x; run < getWidth() && isWall(Cell{run, y}); run++) glyphs += wallGlyph(Cell{run, y});
      new Wall(toWorld(Cell{x, y}), glyphs);
      x += static_cast<int>(glyphs.size());
    }
  }
}

char32_t Maze::wallGlyph(Cell cell) const {
  // Only walls inside the map join: the map's edge is no wall to draw to.
  const auto wall = [this](int x, int y) { return x >= 0 && y >= 0 && x < getWidth() && y < getHeight() && isWall(Cell{x, y}); };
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

Wall::Wall(zp::Vector first_cell, std::u32string new_glyphs) : glyphs(std::move(new_glyphs)) {
  setType("Wall");
  setPosition(first_cell);
  // Box edges belong to the box: a hair short of the next cell, so that
  // whoever stands beside the wall does not touch it.
  setBox(zp::Box(zp::Vector(-0.5f, -0.5f), static_cast<float>(glyphs.size()) - 0.01f, 0.99f));
}

int Wall::draw() {
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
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
  const Cell lantern = p_player != nullptr ? maze.toCell(p_player->getPosition()) : maze.getPlayerStart();
  for (int y = 0; y < maze.getHeight(); y++) {
    for (int x = 0; x < maze.getWidth(); x++) {
      if (maze.isWall(Cell{x, y})) continue;
      const float dx = static_cast<float>(x - lantern.x);
      // Cells are about twice as high as they are wide.
      const float dy = 2.0f * static_cast<float>(y - lantern.y);
      const float light = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy) / 14.0f);
      const zp::Rgba paper(static_cast<unsigned char>(14 + 96 * light), static_cast<unsigned char>(12 + 60 * light),
                           static_cast<unsigned char>(24 + 8 * light));
      // A shade in the dark, a dot where the lantern reaches.
      const char32_t ground = light > 0.35f ? U'\u00B7' : light > 0.0f ? U'\u2591' : U' ';
      display.drawCharacter(maze.toWorld(Cell{x, y}), ground, zp::Rgba(120, 100, 80), paper);
    }
  }
  return 0;
}
