/*
 * Makes a level from a depth and a seed and reads it back through a text legend. generate runs the
 * engine's room generator on a random stream of its own, writes '@', '>' and the monsters onto
 * separate floor cells of the text, then hands that text to parse. parse checks the text and fills
 * the map, the wall grid and the start cells, all or nothing. buildWalls later turns the stored
 * map into the world's walls and hides them.
 */
#include "Level.h"

#include <algorithm>

namespace {

// Monsters on a level: more the deeper it is, never more than the screen
// can follow.
int monstersFor(int depth) { return std::min(2 + depth, 8); }

}  // namespace

int Level::generate(int depth, std::uint32_t seed) {
  // A stream of the level's own: the level depends on its seed alone, not
  // on what the game drew before.
  zp::Random random(seed, static_cast<std::uint64_t>(depth));
  // Seed and depth both go into the stream, so one pair always gives the same level.
  zp::TerrainMap terrain;
  if (zp::generateRooms(terrain, LEVEL_WIDTH, LEVEL_HEIGHT, random) != 0) return -1;
  std::string new_text = terrain.toText();
  // Starts on plain floor, each on a cell of its own.
  std::vector<size_t> floors;
  for (size_t i = 0; i < new_text.size(); i++)
    if (new_text[i] == '.') floors.push_back(i);
  const auto take = [&](char mark) {
    if (floors.empty()) return;
    // below gives an index under floors.size(); erasing it keeps every mark on a cell of its own.
    const size_t pick = random.below(static_cast<std::uint32_t>(floors.size()));
    new_text[floors[pick]] = mark;
    floors.erase(floors.begin() + static_cast<long>(pick));
  };
  // The player and the stairs are taken first, so they are placed before the monsters use up the
  // floor; if floor runs out, take does nothing and parse refuses the map for a missing '@' or
  // '>'.
  take('@');
  take('>');
  // Depth 1 places 3 monsters, and depth 6 or deeper places 8, or fewer if the floor runs out
  // first.
  for (int i = 0; i < monstersFor(depth); i++) take('m');
  return parse(new_text);
}

int Level::parse(const std::string& new_text) {
  zp::MapLegend legend;
  legend.addWall('#');
  legend.addFloor('.');
  legend.addFloor('+');
  legend.addSpawn('@', "player");
  legend.addSpawn('>', "stairs");
  legend.addSpawn('m', "monster");
  zp::TextMap new_map;
  zp::TextMapError error;
  zp::LogManager& log = zp::LogManager::getInstance();
  if (new_map.parse(new_text, legend, error) != 0) {
    if (error.line == 0)
      log.writeLog("Level::parse(): Error! %s", error.reason.c_str());
    else
      log.writeLog("Level::parse(): Error line %d! %s", error.line, error.reason.c_str());
    return -1;
  }
  if (new_map.getWidth() > LEVEL_WIDTH || new_map.getHeight() > LEVEL_HEIGHT) {
    log.writeLog("Level::parse(): Error! The map is %d x %d cells, more than %d x %d.", new_map.getWidth(),
                 new_map.getHeight(), LEVEL_WIDTH, LEVEL_HEIGHT);
    return -1;
  }
  const std::vector<zp::Vector> players = new_map.getSpawns("player");
  const std::vector<zp::Vector> stairs_cells = new_map.getSpawns("stairs");
  // Exactly one of each: a map with no '@' or with two fails.
  if (players.size() != 1 || stairs_cells.size() != 1) {
    log.writeLog("Level::parse(): Error! The map needs one '@' and one '>', not %zu and %zu.", players.size(),
                 stairs_cells.size());
    return -1;
  }
  const auto cellOf = [](zp::Vector v) { return zp::GridCell{static_cast<int>(v.getX()), static_cast<int>(v.getY())}; };
  // Nothing is stored until every check passes, so a failed parse leaves the level as it was.
  text = new_text;
  map = new_map;
  // The wall grid mirrors the map cell for cell, for sight and for the monsters' maps.
  walls.resize(map.getWidth(), map.getHeight());
  for (int y = 0; y < map.getHeight(); y++)
    for (int x = 0; x < map.getWidth(); x++) walls.set(x, y, map.isWall(x, y));
  player_start = cellOf(players[0]);
  stairs = cellOf(stairs_cells[0]);
  monster_starts.clear();
  for (const zp::Vector& v : new_map.getSpawns("monster")) monster_starts.push_back(cellOf(v));
  return 0;
}

void Level::buildWalls() const {
  // build makes the world's walls from the stored map; then every Wall in the world is hidden,
  // since the game draws walls itself.
  map.build();
  zp::ObjectList all = zp::WorldManager::getInstance().getAllObjects();
  zp::ObjectListIterator li(&all);
  for (li.first(); !li.isDone(); li.next())
    if (li.currentObject()->getType() == "Wall") li.currentObject()->setVisible(false);
}

int Level::getWidth() const { return map.getWidth(); }

int Level::getHeight() const { return map.getHeight(); }

bool Level::isWall(int x, int y) const { return map.isWall(x, y); }

char32_t Level::getGlyph(int x, int y) const {
  // The stairs cell is found from the stored stairs, since its mark in the text is a spawn; any
  // character that is neither '#' nor '+' reads as floor.
  if (x == stairs.x && y == stairs.y) return U'>';
  const char c = map.getCharacter(x, y);
  return c == '#' || c == '+' ? static_cast<char32_t>(c) : U'.';
}

const zp::BitGrid& Level::getWalls() const { return walls; }

zp::GridCell Level::getPlayerStart() const { return player_start; }

zp::GridCell Level::getStairs() const { return stairs; }

const std::vector<zp::GridCell>& Level::getMonsterStarts() const { return monster_starts; }

const std::string& Level::getText() const { return text; }
