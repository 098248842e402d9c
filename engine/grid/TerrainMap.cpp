/*
 * A grid of terrain cells stored row by row in one vector, where reads outside the grid answer
 * wall and writes outside are dropped, so neighbour tests need no bounds checks of their own. A
 * map whose cells could not be allocated keeps a width and height of zero, which callers detect
 * through getWidth. The map can be printed as text, one line per row, or copied into a BitGrid of
 * walls.
 */
#include <zephel/grid/TerrainMap.h>

#include <algorithm>
#include <exception>

#include <zephel/core/LogManager.h>
#include <zephel/grid/BitGrid.h>

namespace zp {

TerrainMap::TerrainMap() : width(0), height(0) {}

TerrainMap::TerrainMap(int new_width, int new_height, Terrain fill) : width(0), height(0) {
  if (new_width < 1 || new_height < 1) return;
  try {
    cells.assign(static_cast<size_t>(new_width) * static_cast<size_t>(new_height), fill);
  } catch (const std::exception&) {
    LogManager::getInstance().writeLog("TerrainMap::TerrainMap(): Error! No memory for %d x %d cells.", new_width,
                                       new_height);
    return;
  }
  // The size is set only after the cells exist, so a failed allocation leaves a 0 x 0 map.
  width = new_width;
  height = new_height;
}

int TerrainMap::getWidth() const { return width; }

int TerrainMap::getHeight() const { return height; }

bool TerrainMap::isInside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }

Terrain TerrainMap::get(int x, int y) const {
  // Outside counts as wall, so flood fills and neighbour counts stop at the edge.
  if (!isInside(x, y)) return Terrain::WALL;
  return cells[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
}

void TerrainMap::set(int x, int y, Terrain terrain) {
  if (!isInside(x, y)) return;
  cells[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = terrain;
}

bool TerrainMap::isOpen(int x, int y) const { return get(x, y) != Terrain::WALL; }

int TerrainMap::count(Terrain terrain) const {
  return static_cast<int>(std::count(cells.begin(), cells.end(), terrain));
}

std::string TerrainMap::toText(char wall, char floor, char door) const {
  std::string text;
  // One character per cell plus a newline per row.
  text.reserve(static_cast<size_t>(width + 1) * static_cast<size_t>(height));
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      const Terrain terrain = get(x, y);
      // Any terrain that is neither wall nor floor prints as the door character.
      text += terrain == Terrain::WALL ? wall : terrain == Terrain::FLOOR ? floor : door;
    }
    text += '\n';
  }
  return text;
}

int TerrainMap::toWalls(BitGrid& walls) const {
  BitGrid made;
  if (made.resize(width, height) != 0) return -1;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++)
      if (get(x, y) == Terrain::WALL) made.set(x, y, true);
  // Built aside first, so walls is untouched when resize fails.
  walls = made;
  return 0;
}

bool TerrainMap::operator==(const TerrainMap& other) const {
  return width == other.width && height == other.height && cells == other.cells;
}

bool TerrainMap::operator!=(const TerrainMap& other) const { return !(*this == other); }

}  // namespace zp
