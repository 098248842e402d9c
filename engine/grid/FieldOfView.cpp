#include <zephel/grid/FieldOfView.h>

#include <algorithm>
#include <new>

#include <zephel/core/LogManager.h>

namespace zp {

namespace {

// Division rounding down and up, for any signs (denominators positive).
long long floorDiv(long long a, long long b) { return a / b - ((a % b != 0) && (a < 0)); }
long long ceilDiv(long long a, long long b) { return a / b + ((a % b != 0) && (a > 0)); }

// The four directions a view is cast in: a cell at (column, depth) of a
// direction is (x + column * across_x + depth * out_x, y + column * across_y
// + depth * out_y) from the viewer at (x, y).
struct Direction {
  int out_x, out_y;
  int across_x, across_y;
};
constexpr Direction DIRECTIONS[4] = {{0, -1, 1, 0}, {1, 0, 0, 1}, {0, 1, 1, 0}, {-1, 0, 0, 1}};

}  // namespace

FieldOfView::FieldOfView() : map_width(0), map_height(0), has_view(false), generation(0), seen(), visible(), rows() {}

bool FieldOfView::prepare(int width, int height, int x, int y, int radius) {
  LogManager& log_manager = LogManager::getInstance();
  has_view = false;
  visible.clear();
  if (width <= 0 || height <= 0) {
    log_manager.writeLog("FieldOfView::compute(): Error! Map size %d x %d not positive. Nothing computed.", width,
                         height);
    return false;
  }
  if (x < 0 || y < 0 || x >= width || y >= height) {
    log_manager.writeLog("FieldOfView::compute(): Error! Viewer (%d,%d) outside the %d x %d map. Nothing computed.", x,
                         y, width, height);
    return false;
  }
  if (radius < 0) {
    log_manager.writeLog("FieldOfView::compute(): Error! Radius %d below zero. Nothing computed.", radius);
    return false;
  }
  const long long cells = static_cast<long long>(width) * height;
  try {
    if (cells > BitGrid::MAX_CELLS) throw std::bad_alloc();
    // Marks are kept from view to view: a map of a new size is the only
    // time they are cleared, and the wrap of the generation.
    if (width != map_width || height != map_height) {
      map_width = 0;
      map_height = 0;
      seen.assign(static_cast<size_t>(cells), 0);
      generation = 0;
      map_width = width;
      map_height = height;
    }
    if (++generation == 0) {
      std::fill(seen.begin(), seen.end(), 0u);
      generation = 1;
    }
  } catch (const std::bad_alloc&) {
    log_manager.writeLog("FieldOfView::compute(): Error! Unable to hold marks for %d x %d cells. Nothing computed.",
                         width, height);
    return false;
  }
  has_view = true;
  return true;
}

template <typename Blocks>
void FieldOfView::scan(Blocks blocks, int x, int y, int radius, bool light_walls) {
  reveal(x, y);
  const long long radius_squared = static_cast<long long>(radius) * radius;
  for (const Direction& direction : DIRECTIONS) {
    // How deep the rows go before they leave the map, and which columns of
    // a row lie on it.
    int room;
    int first_column;
    int last_column;
    if (direction.out_y < 0)
      room = y;
    else if (direction.out_y > 0)
      room = map_height - 1 - y;
    else if (direction.out_x > 0)
      room = map_width - 1 - x;
    else
      room = x;
    if (direction.across_x != 0) {
      first_column = -x;
      last_column = map_width - 1 - x;
    } else {
      first_column = -y;
      last_column = map_height - 1 - y;
    }
    const int deepest = std::min(room, radius);

    rows.clear();
    rows.push_back(Row{1, -1, 1, 1, 1});
    while (!rows.empty()) {
      Row row = rows.back();
      rows.pop_back();
      const int depth = row.depth;
      if (depth > deepest) continue;
      // The cells whose centre line the slopes reach, a tie going to the
      // cell further in.
      const long long low = floorDiv(2 * depth * row.start_num + row.start_den, 2 * row.start_den);
      const long long high = ceilDiv(2 * depth * row.end_num - row.end_den, 2 * row.end_den);
      if (low > high) continue;
      // Cells off the map block sight: a row that begins off it begins
      // after a blocking cell, one that ends off it ends on one.
      const long long from = std::max<long long>(low, first_column);
      const long long to = std::min<long long>(high, last_column);
      if (from > to) continue;
      enum { NONE, WALL, FLOOR } previous = low < from ? WALL : NONE;
      const int base_x = x + depth * direction.out_x;
      const int base_y = y + depth * direction.out_y;
      const long long depth_squared = static_cast<long long>(depth) * depth;
      for (long long column = from; column <= to; column++) {
        const int cell_x = base_x + static_cast<int>(column) * direction.across_x;
        const int cell_y = base_y + static_cast<int>(column) * direction.across_y;
        const bool wall = blocks(cell_x, cell_y);
        if (column * column + depth_squared <= radius_squared) {
          // A clear cell is seen only when its own centre is in sight: what
          // keeps sight symmetric.
          const bool seen_cell =
              wall ? light_walls
                   : column * row.start_den >= depth * row.start_num && column * row.end_den <= depth * row.end_num;
          if (seen_cell) reveal(cell_x, cell_y);
        }
        if (previous == WALL && !wall) {
          row.start_num = 2 * column - 1;
          row.start_den = 2 * depth;
        }
        if (previous == FLOOR && wall)
          rows.push_back(Row{depth + 1, row.start_num, row.start_den, 2 * column - 1, 2LL * depth});
        previous = wall ? WALL : FLOOR;
      }
      if (to < high && previous == FLOOR) {
        rows.push_back(Row{depth + 1, row.start_num, row.start_den, 2 * (to + 1) - 1, 2LL * depth});
        previous = WALL;
      }
      if (previous == FLOOR) rows.push_back(Row{depth + 1, row.start_num, row.start_den, row.end_num, row.end_den});
    }
  }
}

template <typename Blocks>
int FieldOfView::run(Blocks blocks, int x, int y, int radius, bool light_walls) {
  try {
    scan(blocks, x, y, radius, light_walls);
  } catch (const std::bad_alloc&) {
    has_view = false;
    visible.clear();
    LogManager::getInstance().writeLog("FieldOfView::compute(): Error! Out of memory while casting. Nothing computed.");
    return -1;
  }
  return 0;
}

int FieldOfView::compute(const BitGrid& blocks_sight, int x, int y, int radius, bool light_walls) {
  const int width = blocks_sight.getWidth();
  const int height = blocks_sight.getHeight();
  if (!prepare(width, height, x, y, radius)) return -1;
  const std::uint8_t* cells = blocks_sight.data();
  return run(
      [cells, width](int cell_x, int cell_y) { return cells[static_cast<size_t>(cell_y) * width + cell_x] != 0; }, x, y,
      radius, light_walls);
}

int FieldOfView::compute(int width, int height, const std::function<bool(int, int)>& blocks_sight, int x, int y,
                         int radius, bool light_walls) {
  if (!blocks_sight) {
    has_view = false;
    visible.clear();
    LogManager::getInstance().writeLog("FieldOfView::compute(): Error! No blocking test given. Nothing computed.");
    return -1;
  }
  if (!prepare(width, height, x, y, radius)) return -1;
  return run(blocks_sight, x, y, radius, light_walls);
}

bool FieldOfView::isVisible(int x, int y) const {
  if (!has_view || x < 0 || y < 0 || x >= map_width || y >= map_height) return false;
  return seen[static_cast<size_t>(y) * map_width + x] == generation;
}

const std::vector<GridCell>& FieldOfView::getVisibleCells() const { return visible; }

}  // namespace zp
