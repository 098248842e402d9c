/// \class zp::BitGrid
/// A width x height grid of yes-or-no cells, row by row: what blocks sight for
/// a field of view, what blocks movement for a Dijkstra map. Plain data that a
/// game fills itself or has filled from the world's HARD objects
/// (gridOfHardObjects); whoever makes one owns it.
/// \code
/// zp::BitGrid walls;
/// walls.resize(80, 24);
/// walls.set(10, 5, true);
/// \endcode
#pragma once

#include <cstdint>
#include <vector>

namespace zp {

/// One cell of a grid, by column and row from the top left.
struct GridCell {
  int x;  ///< The column, from 0 at the left.
  int y;  ///< The row, from 0 at the top.
  /// Whether both name the same cell.
  bool operator==(const GridCell& other) const { return x == other.x && y == other.y; }
  /// Whether they name different cells.
  bool operator!=(const GridCell& other) const { return !(*this == other); }
};

class BitGrid {
 public:
  /// The most cells a grid may have: 4096 x 4096.
  static constexpr long long MAX_CELLS = 1LL << 24;

  /// A grid of no cells.
  BitGrid();

  /// Makes the grid width x height cells, every one clear. 0; -1 and the grid
  /// unchanged for a size that is not positive
  /// ("BitGrid::resize(): Error! Size %d x %d not positive. Grid unchanged."),
  /// beyond MAX_CELLS or when memory runs out
  /// ("BitGrid::resize(): Error! Unable to hold %d x %d cells. Grid unchanged.").
  int resize(int width, int height);
  /// The width in cells; 0 for a grid of no cells.
  int getWidth() const;
  /// The height in cells; 0 for a grid of no cells.
  int getHeight() const;

  /// Whether the cell is set; false outside the grid.
  bool get(int x, int y) const;
  /// Sets or clears the cell. 0; -1 and nothing changed for a cell outside the
  /// grid ("BitGrid::set(): Error! Cell (%d,%d) outside the %d x %d grid. Nothing set.").
  int set(int x, int y, bool value);
  /// Sets or clears every cell.
  void fill(bool value);
  /// The number of cells set.
  int count() const;
  /// The cells row by row from the top left, one byte each: 1 set, 0 clear.
  const std::uint8_t* data() const;

 private:
  int width;
  int height;
  std::vector<std::uint8_t> cells;
};

}  // namespace zp
