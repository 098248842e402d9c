/// \class zp::FieldOfView
/// What can be seen from one cell of a grid: the cells in sight, found by
/// symmetric shadowcasting. Sight is symmetric (when a clear cell sees
/// another clear cell, that one sees it too), leaves no gaps behind pillars,
/// and shows the walls that bound what is seen. A game keeps one per viewer
/// (or one for all, computed in turn) and asks it again whenever the viewer
/// moves; a call costs time for the cells it reaches, not for the map.
///
/// The rules: a clear cell is seen when the segment from the centre of the
/// viewer's cell to the centre of the cell crosses no blocking cell, where a
/// blocking cell is the width of one cell across the row (or column) it
/// stands in, measured along that row's centre line; a segment that only
/// touches a blocking cell's edge gets past it, unless it touches blocking
/// cells on both of its sides. A blocking cell is seen (with light walls)
/// when some line of sight that reaches its row crosses it. Cells off the map
/// block sight and are never seen.
/// \code
/// zp::FieldOfView view;
/// view.compute(walls, hero_x, hero_y, 8);
/// if (view.isVisible(guard_x, guard_y)) alarm();
/// \endcode
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <vector>

#include <zephel/grid/BitGrid.h>

namespace zp {

class FieldOfView {
 public:
  /// A radius that sets no limit: the view reaches as far as sight does.
  static constexpr int UNLIMITED = INT_MAX;

  /// A view of nothing yet.
  FieldOfView();

  /// Computes what the cell (x, y) of the grid sees, where a set cell blocks
  /// sight: the viewer's own cell always, and cells no farther than radius
  /// (dx * dx + dy * dy at most radius * radius); blocking cells are reported
  /// seen only with light_walls. 0; -1 with nothing seen and one line for a
  /// grid of no cells
  /// ("FieldOfView::compute(): Error! Map size %d x %d not positive. Nothing computed."),
  /// a viewer off the map
  /// ("FieldOfView::compute(): Error! Viewer (%d,%d) outside the %d x %d map. Nothing computed."),
  /// a negative radius
  /// ("FieldOfView::compute(): Error! Radius %d below zero. Nothing computed.")
  /// or memory running out
  /// ("FieldOfView::compute(): Error! Unable to hold marks for %d x %d cells. Nothing computed.",
  /// "FieldOfView::compute(): Error! Out of memory while casting. Nothing computed.").
  int compute(const BitGrid& blocks_sight, int x, int y, int radius = UNLIMITED, bool light_walls = true);
  /// The same on a map of width x height cells whose blocking cells the test
  /// names, asked at most a few times per cell reached; a missing test is
  /// refused too
  /// ("FieldOfView::compute(): Error! No blocking test given. Nothing computed.").
  int compute(int width, int height, const std::function<bool(int, int)>& blocks_sight, int x, int y,
              int radius = UNLIMITED, bool light_walls = true);

  /// Whether the last view computed sees the cell; false off its map and
  /// after a refused computation.
  bool isVisible(int x, int y) const;
  /// The cells the last view sees, each once, the viewer's first.
  const std::vector<GridCell>& getVisibleCells() const;

 private:
  // One row of cells at a depth from the viewer, along one of the four
  // directions, with the slopes (as fractions, denominators positive) that
  // bound the part still in sight.
  struct Row {
    int depth;
    long long start_num, start_den;
    long long end_num, end_den;
  };

  // Checks the input and makes the marks ready for a new view; false (and
  // the line logged) when it cannot be computed.
  bool prepare(int width, int height, int x, int y, int radius);
  // The shadowcasting itself, over the four directions; blocks(x, y) tells
  // whether a cell on the map blocks sight.
  template <typename Blocks>
  void scan(Blocks blocks, int x, int y, int radius, bool light_walls);
  // scan, with running out of memory on the way turned into a refusal.
  template <typename Blocks>
  int run(Blocks blocks, int x, int y, int radius, bool light_walls);
  void reveal(int x, int y) {
    uint32_t& mark = seen[static_cast<size_t>(y) * map_width + x];
    if (mark == generation) return;
    mark = generation;
    visible.push_back(GridCell{x, y});
  }

  int map_width;
  int map_height;
  bool has_view;
  // A cell is seen in the current view when its mark is the current
  // generation: a new view needs no clearing of the map.
  uint32_t generation;
  std::vector<uint32_t> seen;
  std::vector<GridCell> visible;
  // The rows still to scan, kept between calls for their storage.
  std::vector<Row> rows;
};

}  // namespace zp
