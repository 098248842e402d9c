/*
 * Holds a rectangle of yes/no cells, one byte each, row after row, so cell (x,y) is at y * width +
 * x. resize replaces every cell with false; get answers false for cells off the grid, and set
 * refuses them. data hands the row-major bytes to readers such as DijkstraMap::setCosts, which
 * takes a nonzero byte as blocked.
 */
#include <zephel/grid/BitGrid.h>

#include <algorithm>
#include <new>

#include <zephel/core/LogManager.h>

namespace zp {

BitGrid::BitGrid() : width(0), height(0), cells() {}

int BitGrid::resize(int new_width, int new_height) {
  if (new_width <= 0 || new_height <= 0) {
    LogManager::getInstance().writeLog("BitGrid::resize(): Error! Size %d x %d not positive. Grid unchanged.",
                                       new_width, new_height);
    return -1;
  }
  // Widened to long long so the product cannot overflow int: 50000 x 50000 is 2.5 billion cells.
  const long long count = static_cast<long long>(new_width) * new_height;
  try {
    // Too many cells takes the same path as a failed allocation, so it gets the same log entry and
    // the grid stays unchanged.
    if (count > MAX_CELLS) throw std::bad_alloc();
    std::vector<std::uint8_t> new_cells(static_cast<size_t>(count), 0);
    // The swap happens only after the allocation succeeded, so a failure keeps the old cells and
    // size.
    cells.swap(new_cells);
  } catch (const std::bad_alloc&) {
    LogManager::getInstance().writeLog("BitGrid::resize(): Error! Unable to hold %d x %d cells. Grid unchanged.",
                                       new_width, new_height);
    return -1;
  }
  width = new_width;
  height = new_height;
  return 0;
}

int BitGrid::getWidth() const { return width; }

int BitGrid::getHeight() const { return height; }

bool BitGrid::get(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return false;
  return cells[static_cast<size_t>(y) * width + x] != 0;
}

int BitGrid::set(int x, int y, bool value) {
  if (x < 0 || y < 0 || x >= width || y >= height) {
    LogManager::getInstance().writeLog("BitGrid::set(): Error! Cell (%d,%d) outside the %d x %d grid. Nothing set.", x,
                                       y, width, height);
    return -1;
  }
  cells[static_cast<size_t>(y) * width + x] = value ? 1 : 0;
  return 0;
}

void BitGrid::fill(bool value) { std::fill(cells.begin(), cells.end(), value ? 1 : 0); }

// Counts bytes equal to 1, which is all true cells, since set and fill write only 0 or 1.
int BitGrid::count() const { return static_cast<int>(std::count(cells.begin(), cells.end(), 1)); }

const std::uint8_t* BitGrid::data() const { return cells.data(); }

}  // namespace zp
