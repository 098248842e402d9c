// The field of view against maps drawn by hand, and against a brute-force
// line-of-sight test written here from the rules FieldOfView.h states, on
// many random maps: every cell it reports and every one it does not, and the
// symmetry of sight between clear cells.
#include <zephel/grid/FieldOfView.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <zephel/grid/BitGrid.h>
#include "LogCapture.h"

namespace {

using FieldOfViewTest = zp_test::LogCapture;

// A map drawn as text: '#' blocks sight, '@' is the viewer, anything else is clear.
zp::BitGrid gridOf(const std::vector<std::string>& rows, int& viewer_x, int& viewer_y) {
  zp::BitGrid grid;
  // Width comes from the first row, so the map must have at least one row and every row must be as
  // long as the first.
  grid.resize(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (int y = 0; y < grid.getHeight(); y++) {
    for (int x = 0; x < grid.getWidth(); x++) {
      grid.set(x, y, rows[y][x] == '#');
      // The '@' cell itself is stored as clear. If several are drawn, the last one in row order
      // wins. If none is drawn, the caller's values stay, which are -1 in the test below.
      if (rows[y][x] == '@') {
        viewer_x = x;
        viewer_y = y;
      }
    }
  }
  return grid;
}

// The map as the view shows it: each cell as drawn where seen, 'x' where not.
std::vector<std::string> seenOf(const zp::FieldOfView& view, const std::vector<std::string>& rows) {
  // Starting from a copy keeps '#', '@' and '.' as drawn wherever the view reports the cell, so
  // the expected maps can be written with the same characters.
  std::vector<std::string> seen = rows;
  for (size_t y = 0; y < rows.size(); y++)
    for (size_t x = 0; x < rows[y].size(); x++)
      if (!view.isVisible(static_cast<int>(x), static_cast<int>(y))) seen[y][x] = 'x';
  return seen;
}

TEST_F(FieldOfViewTest, HandDrawnMapsShowWhatTheViewerSees) {
  struct Case {
    const char* name;
    int radius;
    bool light_walls;
    std::vector<std::string> map;
    std::vector<std::string> seen;
  };
  // In the radius-2 case, row 2 shows dx of -1..1 seen, since 1 + 1 = 2 ≤ 4, while dx of ±2 at dy
  // of -1 gives 5 > 4 and is hidden.
  const std::vector<Case> cases = {
      {"a pillar casts one shadow without gaps",
       zp::FieldOfView::UNLIMITED,
       true,
       {"..........", "..........", "...@.#....", "..........", ".........."},
       {"..........", "........xx", "...@.#xxxx", "........xx", ".........."}},
      {"without light walls the pillar itself is not seen",
       zp::FieldOfView::UNLIMITED,
       false,
       {"..........", "..........", "...@.#....", "..........", ".........."},
       {"..........", "........xx", "...@.xxxxx", "........xx", ".........."}},
      {"the walls of a room are all seen, corners too",
       zp::FieldOfView::UNLIMITED,
       true,
       {"#######", "#.....#", "#..@..#", "#.....#", "#######"},
       {"#######", "#.....#", "#..@..#", "#.....#", "#######"}},
      {"a wall is seen along its length, nothing behind it",
       zp::FieldOfView::UNLIMITED,
       true,
       {".....", ".@...", "#####", "....."},
       {".....", ".@...", "#####", "xxxxx"}},
      {"a radius of 2 is a disc: dx * dx + dy * dy at most 4",
       2,
       true,
       {".......", ".......", ".......", "...@...", ".......", ".......", "......."},
       {"xxxxxxx", "xxx.xxx", "xx...xx", "x..@..x", "xx...xx", "xxx.xxx", "xxxxxxx"}},
      {"a radius of 0 is the viewer alone", 0, true, {"...", ".@.", "..."}, {"xxx", "x@x", "xxx"}},
      {"walls meeting at a corner leave the diagonal open and shade what is straight behind each",
       zp::FieldOfView::UNLIMITED,
       true,
       {"....", ".@#.", ".#..", "...."},
       {"....", ".@#x", ".#..", ".x.."}},
      {"a viewer in a corner of the map sees along its edges, and the pillar hides the diagonal",
       zp::FieldOfView::UNLIMITED,
       true,
       {"@...", ".#..", "...."},
       {"@...", ".#..", "..xx"}},
  };
  for (const Case& c : cases) {
    int x = -1;
    int y = -1;
    const zp::BitGrid grid = gridOf(c.map, x, y);
    zp::FieldOfView view;
    // A return of 0 means the view was computed; bad input returns -1, as the last test shows.
    ASSERT_EQ(view.compute(grid, x, y, c.radius, c.light_walls), 0) << c.name;
    EXPECT_EQ(seenOf(view, c.map), c.seen) << c.name;
    // The list holds the same cells, each once, the viewer's first.
    int marked = 0;
    // Every character that is not 'x' is a cell expected to be seen, the viewer and any seen walls
    // included.
    for (const std::string& row : c.seen)
      marked += static_cast<int>(std::count_if(row.begin(), row.end(), [](char ch) { return ch != 'x'; }));
    const std::vector<zp::GridCell>& cells = view.getVisibleCells();
    // The list length must equal that count, and the loop below requires every listed cell to be
    // visible.
    EXPECT_EQ(static_cast<int>(cells.size()), marked) << c.name;
    ASSERT_FALSE(cells.empty()) << c.name;
    // The viewer's cell comes first in the list, even at radius 0.
    EXPECT_EQ(cells.front(), (zp::GridCell{x, y})) << c.name;
    for (const zp::GridCell& cell : cells) EXPECT_TRUE(view.isVisible(cell.x, cell.y)) << c.name;
  }
}

// The rules of FieldOfView.h, cell by cell, with nothing shared with the
// engine's casting: each direction's rows are the cells at one distance out
// along it, columns across it.
class LineOfSight {
 public:
  // Holds a reference to the grid, so the grid must outlive this object.
  LineOfSight(const zp::BitGrid& grid, int x, int y) : grid(grid), viewer_x(x), viewer_y(y) {}

  bool sees(int x, int y, int radius, bool light_walls) const {
    if (x < 0 || y < 0 || x >= grid.getWidth() || y >= grid.getHeight()) return false;
    const long long dx = x - viewer_x;
    const long long dy = y - viewer_y;
    // The viewer always sees its own cell, at radius 0 and even when that cell blocks.
    if (dx == 0 && dy == 0) return true;
    // The product is taken in long long so that a very large radius cannot overflow int.
    if (dx * dx + dy * dy > static_cast<long long>(radius) * radius) return false;
    const bool wall = grid.get(x, y);
    if (wall && !light_walls) return false;
    // Direction 0 looks toward smaller y, 1 toward larger x, 2 toward larger y and 3 toward
    // smaller x. Depth is the distance out along the direction; column is the offset across it.
    for (int direction = 0; direction < 4; direction++) {
      const long long depth = depthOf(direction, dx, dy);
      const long long column = columnOf(direction, dx, dy);
      // A direction covers a cell only when |column| ≤ depth. For dx = 2, dy = -1, direction 0
      // gives depth 1 and column 2, which is skipped, while direction 1 gives depth 2 and column
      // -1, which is kept. Cells on a diagonal fall in two directions, and either one may prove
      // the cell is seen.
      if (depth < 1 || column < -depth || column > depth) continue;
      if (wall ? wallSeen(direction, column, depth) : lineClear(direction, column, depth)) return true;
    }
    return false;
  }

 private:
  static long long depthOf(int direction, long long dx, long long dy) {
    return direction == 0 ? -dy : direction == 1 ? dx : direction == 2 ? dy : -dx;
  }
  static long long columnOf(int direction, long long dx, long long dy) { return direction % 2 == 0 ? dx : dy; }
  // Rounds toward negative infinity, unlike '/'. For example, floorDiv(-3, 2): -3 / 2 is -1, the
  // remainder is nonzero and the signs differ, so the result is -2.
  static long long floorDiv(long long a, long long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

  // Whether the cell at (column, depth) of the direction blocks sight; off
  // the map every cell does.
  bool blocked(int direction, long long column, long long depth) const {
    // These match depthOf and columnOf. For direction 0, depth steps y by -1 and column steps x by
    // +1.
    static const int out[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    static const int across[4][2] = {{1, 0}, {0, 1}, {1, 0}, {0, 1}};
    const long long x = viewer_x + depth * out[direction][0] + column * across[direction][0];
    const long long y = viewer_y + depth * out[direction][1] + column * across[direction][1];
    if (x < 0 || y < 0 || x >= grid.getWidth() || y >= grid.getHeight()) return true;
    return grid.get(static_cast<int>(x), static_cast<int>(y));
  }

  // The segment from the viewer's centre to the centre of (column, depth):
  // through no blocking cell of the rows between, and not touching blocking
  // cells on both of its sides.
  bool lineClear(int direction, long long column, long long depth) const {
    bool touched_low = false;
    bool touched_high = false;
    for (long long k = 1; k < depth; k++) {
      // The segment crosses row k at column * k / depth: twice that, times depth.
      const long long twice = 2 * column * k;
      // Cell m of row k spans columns m - 0.5 to m + 0.5, so the crossing lies on a border between
      // two cells exactly when 2 * column * k - depth is a multiple of 2 * depth. The double
      // modulo makes a negative remainder non-negative. For column 1 and depth 2 at k = 1, twice
      // is 2, 0 % 4 is 0, and the segment passes between cells 0 and 1.
      if (((twice - depth) % (2 * depth) + 2 * depth) % (2 * depth) == 0) {
        // low is the cell just below the border and low + 1 the one just above it. Passing between
        // two blocking cells in the same row stops sight.
        const long long low = floorDiv(twice - depth, 2 * depth);
        const bool low_blocked = blocked(direction, low, k);
        const bool high_blocked = blocked(direction, low + 1, k);
        if (low_blocked && high_blocked) return false;
        touched_low = touched_low || low_blocked;
        touched_high = touched_high || high_blocked;
      } else if (blocked(direction, floorDiv(twice + depth, 2 * depth), k)) {
        return false;
      }
    }
    // Grazing blocking corners on one side only is allowed. Grazing them on both sides, even in
    // different rows, hides the target.
    return !(touched_low && touched_high);
  }

  // Whether a line of sight that reaches row depth crosses the cell: a slope
  // strictly within the cell's width, between every two slopes at which a
  // line meets a corner, whose line crosses no blocking cell before.
  bool wallSeen(int direction, long long column, long long depth) const {
    struct Fraction {
      long long num, den;
    };
    auto less = [](Fraction a, Fraction b) { return a.num * b.den < b.num * a.den; };
    // Slopes are column over depth, so the cell spans (2c - 1) / 2d to (2c + 1) / 2d. Every
    // denominator used here stays positive, which the cross-multiplied comparison in less relies
    // on.
    Fraction low{2 * column - 1, 2 * depth};
    Fraction high{2 * column + 1, 2 * depth};
    // The clamp keeps the slopes within this direction's quarter, from -1 to 1. An empty interval
    // gives false.
    if (less(low, Fraction{-1, 1})) low = Fraction{-1, 1};
    if (less(Fraction{1, 1}, high)) high = Fraction{1, 1};
    if (!less(low, high)) return false;
    std::vector<Fraction> cuts = {low, high};
    for (long long k = 1; k < depth; k++)
      for (long long m = -k - 1; m <= k; m++) {
        Fraction corner{2 * m + 1, 2 * k};
        if (less(low, corner) && less(corner, high)) cuts.push_back(corner);
      }
    std::sort(cuts.begin(), cuts.end(), less);
    for (size_t i = 0; i + 1 < cuts.size(); i++) {
      const Fraction a = cuts[i];
      const Fraction b = cuts[i + 1];
      // Equal cuts from different rows leave an empty gap, which is skipped.
      if (!less(a, b)) continue;
      // This is the midpoint (a + b) / 2 written over one denominator. It never lands on a corner,
      // so the rounding below has no ties.
      const Fraction middle{a.num * b.den + b.num * a.den, 2 * a.den * b.den};
      bool clear = true;
      for (long long k = 1; k < depth && clear; k++)
        clear = !blocked(direction, floorDiv(2 * k * middle.num + middle.den, 2 * middle.den), k);
      if (clear) return true;
    }
    return false;
  }

  const zp::BitGrid& grid;
  int viewer_x;
  int viewer_y;
};

zp::BitGrid randomGrid(std::mt19937& rng, int width, int height, double walls) {
  zp::BitGrid grid;
  grid.resize(width, height);
  // Each cell blocks independently with probability walls.
  std::bernoulli_distribution wall(walls);
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) grid.set(x, y, wall(rng));
  return grid;
}

TEST_F(FieldOfViewTest, EveryCellOfRandomMapsIsSeenExactlyAsTheLineOfSightRulesSay) {
  // A fixed seed makes any failing map reproducible from the message below.
  std::mt19937 rng(20260101u);
  const std::vector<int> radii = {zp::FieldOfView::UNLIMITED, 0, 1, 3, 6};
  int compared = 0;
  int seen = 0;
  zp::FieldOfView view;
  for (int map = 0; map < 120; map++) {
    // Width is 5 to 24 and height is 5 to 18.
    const int width = 5 + static_cast<int>(rng() % 20);
    const int height = 5 + static_cast<int>(rng() % 14);
    // Every third map has fewer walls, giving longer lines of sight.
    const zp::BitGrid grid = randomGrid(rng, width, height, map % 3 == 0 ? 0.15 : 0.3);
    for (int viewer = 0; viewer < 4; viewer++) {
      const int x = static_cast<int>(rng() % width);
      const int y = static_cast<int>(rng() % height);
      const int radius = radii[rng() % radii.size()];
      // Walls are lit in about three cases out of four.
      const bool light_walls = rng() % 4 != 0;
      // Both ways of naming the blocking cells, in turn.
      if (viewer % 2 == 0) {
        ASSERT_EQ(view.compute(grid, x, y, radius, light_walls), 0);
      } else {
        ASSERT_EQ(view.compute(
                      width, height, [&grid](int cx, int cy) { return grid.get(cx, cy); }, x, y, radius, light_walls),
                  0);
      }
      const LineOfSight reference(grid, x, y);
      for (int ty = 0; ty < height; ty++) {
        for (int tx = 0; tx < width; tx++) {
          const bool expected = reference.sees(tx, ty, radius, light_walls);
          ASSERT_EQ(view.isVisible(tx, ty), expected)
              << "map " << map << " (" << width << " x " << height << "), viewer (" << x << "," << y << "), radius "
              << radius << ", light walls " << light_walls << ", cell (" << tx << "," << ty << ")"
              << (grid.get(tx, ty) ? " blocking" : " clear");
          compared++;
          seen += expected;
        }
      }
      // Every cell in the list must report visible, so the count_if result equals the list length.
      EXPECT_EQ(static_cast<int>(view.getVisibleCells().size()),
                static_cast<int>(std::count_if(view.getVisibleCells().begin(), view.getVisibleCells().end(),
                                               [&](const zp::GridCell& c) { return view.isVisible(c.x, c.y); })));
    }
  }
  // The maps are varied enough to see a good part of them and miss a good part.
  EXPECT_GT(seen, compared / 10);
  // The bounds guard against maps so open or so closed that agreement would prove little.
  EXPECT_LT(seen, compared * 9 / 10);
}

TEST_F(FieldOfViewTest, SightBetweenClearCellsIsSymmetricOnRandomMaps) {
  std::mt19937 rng(77031u);
  zp::FieldOfView view;
  int pairs_seen = 0;
  for (int map = 0; map < 60; map++) {
    const int width = 8 + static_cast<int>(rng() % 17);
    const int height = 6 + static_cast<int>(rng() % 11);
    const zp::BitGrid grid = randomGrid(rng, width, height, 0.3);
    // Even maps have unlimited sight; odd maps use a radius of 5.
    const int radius = map % 2 == 0 ? zp::FieldOfView::UNLIMITED : 5;
    // sees[a][b]: whether clear cell a sees clear cell b.
    const int cells = width * height;
    // Cells are indexed as y * width + x. At most 24 x 16 cells, this table holds under 150,000
    // entries.
    std::vector<std::vector<char>> sees(static_cast<size_t>(cells), std::vector<char>(static_cast<size_t>(cells), 0));
    for (int a = 0; a < cells; a++) {
      // Only clear cells act as viewers. Blocking targets are skipped when comparing, so lit walls
      // cannot break the symmetry check.
      if (grid.get(a % width, a / width)) continue;
      ASSERT_EQ(view.compute(grid, a % width, a / width, radius), 0);
      for (const zp::GridCell& b : view.getVisibleCells()) sees[a][b.y * width + b.x] = 1;
    }
    for (int a = 0; a < cells; a++) {
      if (grid.get(a % width, a / width)) continue;
      for (int b = 0; b < cells; b++) {
        if (grid.get(b % width, b / width)) continue;
        ASSERT_EQ(sees[a][b], sees[b][a]) << "map " << map << ": (" << a % width << "," << a / width << ") and ("
                                          << b % width << "," << b / width << ")";
        // Ordered pairs are counted, each cell with itself included.
        pairs_seen += sees[a][b];
      }
    }
  }
  // This makes sure the symmetry was checked on many real sightings, not on mostly empty tables.
  EXPECT_GT(pairs_seen, 1000);
}

TEST_F(FieldOfViewTest, AViewOnAHugeMapAsksOnlyAboutTheCellsItReaches) {
  // An open 4096 x 4096 map: a radius of 5 reaches 121 cells or so; the
  // casting asks about each at most a few times.
  int asked = 0;
  zp::FieldOfView view;
  // The callback never blocks, so the map is open. The viewer stands at (2000, 3000), far from
  // every edge.
  ASSERT_EQ(view.compute(
                4096, 4096,
                [&asked](int, int) {
                  asked++;
                  return false;
                },
                2000, 3000, 5),
            0);
  // The disc dx * dx + dy * dy ≤ 25 holds 11 cells at dy 0, 9 each at |dy| of 1, 2 and 3, 7 each
  // at |dy| 4 and 1 each at |dy| 5, for 81 in total.
  EXPECT_EQ(view.getVisibleCells().size(), 81u);
  // 121 is the 11 x 11 square around the disc, so this bounds the queries to four per cell of that
  // square and none for the rest of the map.
  EXPECT_LE(asked, 4 * 121);
  // (2005, 3000) lies on the disc's edge at dx = 5; one step further is out.
  EXPECT_TRUE(view.isVisible(2005, 3000));
  EXPECT_FALSE(view.isVisible(2006, 3000));
}

TEST_F(FieldOfViewTest, BadInputIsRefusedWithOneLineAndLeavesNothingSeen) {
  zp::BitGrid grid;
  ASSERT_EQ(grid.resize(6, 4), 0);
  const zp::BitGrid empty;
  struct Case {
    const zp::BitGrid* grid;
    int x, y, radius;
    std::string line;
  };
  const std::vector<Case> cases = {
      {&grid, 2, 2, -3, "FieldOfView::compute(): Error! Radius -3 below zero. Nothing computed."},
      {&grid, 6, 1, 4, "FieldOfView::compute(): Error! Viewer (6,1) outside the 6 x 4 map. Nothing computed."},
      {&grid, -1, 0, 4, "FieldOfView::compute(): Error! Viewer (-1,0) outside the 6 x 4 map. Nothing computed."},
      {&empty, 0, 0, 4, "FieldOfView::compute(): Error! Map size 0 x 0 not positive. Nothing computed."},
  };
  zp::FieldOfView view;
  for (const Case& c : cases) {
    // Each bad call follows a successful one that marks (1,1), so the checks below show that a
    // refusal also clears the earlier result.
    ASSERT_EQ(view.compute(grid, 1, 1), 0);
    ASSERT_TRUE(view.isVisible(1, 1));
    const size_t before = messages().size();
    // Exactly one log line is expected per refusal, and its text is compared in full.
    EXPECT_EQ(view.compute(*c.grid, c.x, c.y, c.radius), -1) << c.line;
    EXPECT_EQ(messagesSince(before), std::vector<std::string>{c.line});
    EXPECT_FALSE(view.isVisible(1, 1)) << c.line;
    EXPECT_TRUE(view.getVisibleCells().empty()) << c.line;
  }
  struct Sized {
    int width, height;
    std::function<bool(int, int)> test;
    std::string line;
  };
  const std::vector<Sized> sized = {
      {0, 5, [](int, int) { return false; },
       "FieldOfView::compute(): Error! Map size 0 x 5 not positive. Nothing computed."},
      {-2, -2, [](int, int) { return false; },
       "FieldOfView::compute(): Error! Map size -2 x -2 not positive. Nothing computed."},
      {5, 5, nullptr, "FieldOfView::compute(): Error! No blocking test given. Nothing computed."},
      {5000, 5000, [](int, int) { return false; },
       "FieldOfView::compute(): Error! Unable to hold marks for 5000 x 5000 cells. Nothing computed."},
  };
  for (const Sized& c : sized) {
    const size_t before = messages().size();
    // The viewer is at (0, 0), which is inside every positive size listed, so only the size or the
    // missing test is at fault.
    EXPECT_EQ(view.compute(c.width, c.height, c.test, 0, 0), -1) << c.line;
    EXPECT_EQ(messagesSince(before), std::vector<std::string>{c.line});
    EXPECT_TRUE(view.getVisibleCells().empty()) << c.line;
  }
  // The view still works after all that.
  EXPECT_EQ(view.compute(grid, 0, 0, 1), 0);
  EXPECT_EQ(view.getVisibleCells().size(), 3u);
}

}  // namespace
