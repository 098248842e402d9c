#include "SpatialGrid.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "utility.h"

namespace zp {

namespace {

// Cell numbers stay within this magnitude, so that both fit one 64-bit key;
// boxes beyond it are filed as loose.
constexpr double CELL_LIMIT = 1 << 29;
// A box covering more cells than this is filed as loose rather than in each.
constexpr long long MAX_CELLS_PER_OBJECT = 64;

std::uint64_t cellKey(int x, int y) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(y);
}

// The closed interval a box edge spans on one axis, as the intersection test
// sees it: a negative size (or a NaN one) leaves only the corner coordinate.
// The far end is summed in float, exactly as the test sums it.
void extent(float corner, float size, float& low, float& high) {
  low = corner;
  float far_end = corner + size;
  high = far_end > corner ? far_end : corner;
}

bool cellRange(float low, float high, float cell, int& first, int& last) {
  // Rounded division and floor are both monotonic, so a point inside the
  // interval always falls in a cell of the range.
  double a = std::floor(static_cast<double>(low) / static_cast<double>(cell));
  double b = std::floor(static_cast<double>(high) / static_cast<double>(cell));
  if (!(a >= -CELL_LIMIT && b <= CELL_LIMIT)) return false;
  first = static_cast<int>(a);
  last = static_cast<int>(b);
  return true;
}

}  // namespace

std::size_t SpatialGrid::CellHash::operator()(std::uint64_t key) const {
  // Mixes both cell numbers into the low bits that pick a bucket.
  key ^= key >> 33;
  key *= 0xff51afd7ed558ccdULL;
  key ^= key >> 33;
  return static_cast<std::size_t>(key);
}

SpatialGrid::SpatialGrid() : cell_width(20.0f), cell_height(8.0f), query_count(0) {}

int SpatialGrid::setCellSize(float width, float height) {
  if (!(width > 0.0f && height > 0.0f && std::isfinite(width) && std::isfinite(height))) return -1;
  clear();
  cell_width = width;
  cell_height = height;
  return 0;
}

float SpatialGrid::getCellWidth() const { return cell_width; }

float SpatialGrid::getCellHeight() const { return cell_height; }

bool SpatialGrid::span(Box box, int& x0, int& y0, int& x1, int& y1) const {
  float left, right, top, bottom;
  extent(box.getCorner().getX(), box.getHorizontal(), left, right);
  extent(box.getCorner().getY(), box.getVertical(), top, bottom);
  return cellRange(left, right, cell_width, x0, x1) && cellRange(top, bottom, cell_height, y0, y1);
}

void SpatialGrid::place(Entry* p_entry) const {
  Entry& e = *p_entry;
  e.loose = !span(e.box, e.x0, e.y0, e.x1, e.y1) ||
            (static_cast<long long>(e.x1) - e.x0 + 1) * (static_cast<long long>(e.y1) - e.y0 + 1) >
                MAX_CELLS_PER_OBJECT;
}

bool SpatialGrid::file(Entry* p_entry) {
  try {
    if (p_entry->loose) {
      loose.push_back(p_entry);
      return true;
    }
    for (int x = p_entry->x0; x <= p_entry->x1; x++)
      for (int y = p_entry->y0; y <= p_entry->y1; y++) cells[cellKey(x, y)].push_back(p_entry);
    return true;
  } catch (const std::bad_alloc&) {
    // Take back the cells already filled, so the entry is nowhere.
    unfile(p_entry);
    return false;
  }
}

void SpatialGrid::unfile(Entry* p_entry) {
  if (p_entry->loose) {
    auto at = std::find(loose.begin(), loose.end(), p_entry);
    if (at != loose.end()) loose.erase(at);
    return;
  }
  for (int x = p_entry->x0; x <= p_entry->x1; x++) {
    for (int y = p_entry->y0; y <= p_entry->y1; y++) {
      auto cell = cells.find(cellKey(x, y));
      if (cell == cells.end()) continue;
      std::vector<Entry*>& list = cell->second;
      // Order within a cell does not matter: results are sorted by rank.
      auto at = std::find(list.begin(), list.end(), p_entry);
      if (at == list.end()) continue;
      *at = list.back();
      list.pop_back();
      if (list.empty()) cells.erase(cell);
    }
  }
}

int SpatialGrid::insert(Object* p_o, Box world_box, std::uint64_t rank) {
  if (p_o == nullptr || contains(p_o)) return -1;
  try {
    auto added = entries.emplace(p_o, Entry{p_o, world_box, rank, 0, 0, 0, 0, true, 0});
    Entry* p_entry = &added.first->second;
    place(p_entry);
    if (!file(p_entry)) {
      entries.erase(added.first);
      return -1;
    }
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return 0;
}

int SpatialGrid::remove(const Object* p_o) {
  auto entry = entries.find(p_o);
  if (entry == entries.end()) return -1;
  unfile(&entry->second);
  entries.erase(entry);
  return 0;
}

int SpatialGrid::move(const Object* p_o, Box world_box) {
  auto entry = entries.find(p_o);
  if (entry == entries.end()) return 0;
  Entry* p_entry = &entry->second;
  Entry moved = *p_entry;
  moved.box = world_box;
  place(&moved);
  bool same_cells = moved.loose == p_entry->loose &&
                    (moved.loose || (moved.x0 == p_entry->x0 && moved.y0 == p_entry->y0 &&
                                     moved.x1 == p_entry->x1 && moved.y1 == p_entry->y1));
  if (same_cells) {
    p_entry->box = world_box;
    return 0;
  }
  unfile(p_entry);
  *p_entry = moved;
  if (!file(p_entry)) {
    entries.erase(entry);
    return -1;
  }
  return 0;
}

bool SpatialGrid::contains(const Object* p_o) const { return entries.count(p_o) != 0; }

int SpatialGrid::getCount() const { return static_cast<int>(entries.size()); }

void SpatialGrid::clear() {
  entries.clear();
  cells.clear();
  loose.clear();
}

int SpatialGrid::query(Box box, const Object* p_exclude, ObjectList& found) const {
  int x0, y0, x1, y1;
  if (!span(box, x0, y0, x1, y1)) return -1;
  long long covered = (static_cast<long long>(x1) - x0 + 1) * (static_cast<long long>(y1) - y0 + 1);
  // Each cell visited costs a lookup; past a few per object a scan is cheaper.
  if (covered > MAX_CELLS_PER_OBJECT && covered > static_cast<long long>(entries.size()) / 4) return -1;

  const std::uint64_t stamp = ++query_count;
  hits.clear();
  try {
    auto test = [&](const Entry* p_entry) {
      if (p_entry->seen == stamp) return;
      p_entry->seen = stamp;
      if (p_entry->p_object == p_exclude) return;
      if (boxIntersectsBox(p_entry->box, box)) hits.push_back(p_entry);
    };
    for (int x = x0; x <= x1; x++) {
      for (int y = y0; y <= y1; y++) {
        auto cell = cells.find(cellKey(x, y));
        if (cell == cells.end()) continue;
        for (const Entry* p_entry : cell->second) test(p_entry);
      }
    }
    for (const Entry* p_entry : loose) test(p_entry);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  std::sort(hits.begin(), hits.end(), [](const Entry* a, const Entry* b) { return a->rank < b->rank; });
  for (const Entry* p_entry : hits)
    if (found.insert(p_entry->p_object) != 0) return -1;
  return 0;
}

}  // namespace zp
