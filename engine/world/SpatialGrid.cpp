#include <zephel/world/SpatialGrid.h>

#include <algorithm>
#include <cmath>
#include <new>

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

// The closed interval that a box spans on one axis as the intersection test
// sees it: a negative or NaN size leaves only the corner coordinate.
void extent(float corner, float far_end, float& low, float& high) {
  low = corner;
  high = far_end > corner ? far_end : corner;
}

// Rounded multiplication by a positive constant and floor are both monotonic,
// so a point inside the interval always falls in a cell of the range.
bool cellRange(float low, float high, double inverse_cell, int& first, int& last) {
  double a = static_cast<double>(low) * inverse_cell;
  double b = static_cast<double>(high) * inverse_cell;
  if (!(a >= -CELL_LIMIT && b <= CELL_LIMIT)) return false;
  first = static_cast<int>(a);
  if (a < first) first--;
  last = static_cast<int>(b);
  if (b < last) last--;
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

SpatialGrid::SpatialGrid() : cell_width(20.0f), cell_height(8.0f), entries(&pool), cells(&pool) {}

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
  float x = box.getCorner().getX();
  float y = box.getCorner().getY();
  float left, right, top, bottom;
  extent(x, x + box.getHorizontal(), left, right);
  extent(y, y + box.getVertical(), top, bottom);
  return cellRange(left, right, 1.0 / static_cast<double>(cell_width), x0, x1) &&
         cellRange(top, bottom, 1.0 / static_cast<double>(cell_height), y0, y1);
}

void SpatialGrid::place(Entry& entry, Box box) const {
  Item& item = entry.item;
  item.x = box.getCorner().getX();
  item.y = box.getCorner().getY();
  item.far_x = item.x + box.getHorizontal();
  item.far_y = item.y + box.getVertical();
  entry.loose = !span(box, entry.x0, entry.y0, entry.x1, entry.y1) ||
                (static_cast<long long>(entry.x1) - entry.x0 + 1) * (static_cast<long long>(entry.y1) - entry.y0 + 1) >
                    MAX_CELLS_PER_OBJECT;
  item.cell_x = entry.x0;
  item.cell_y = entry.y0;
}

bool SpatialGrid::file(Entry& entry) {
  entry.p_home = nullptr;
  try {
    if (entry.loose) {
      loose.push_back(entry.item);
      return true;
    }
    for (int x = entry.x0; x <= entry.x1; x++) {
      for (int y = entry.y0; y <= entry.y1; y++) {
        std::pmr::vector<Item>& cell = cells[cellKey(x, y)];
        cell.push_back(entry.item);
        if (entry.x0 == entry.x1 && entry.y0 == entry.y1) entry.p_home = &cell;
      }
    }
    return true;
  } catch (const std::bad_alloc&) {
    // Take back the cells already filled, so the item is nowhere.
    unfile(entry);
    return false;
  }
}

void SpatialGrid::unfile(const Entry& entry) {
  const Object* p_o = entry.item.p_object;
  auto drop = [p_o](auto& list) {
    for (size_t i = 0; i < list.size(); i++) {
      if (list[i].p_object != p_o) continue;
      // Order within a cell does not matter: results are put in rank order.
      list[i] = list.back();
      list.pop_back();
      return;
    }
  };
  if (entry.loose) {
    drop(loose);
    return;
  }
  for (int x = entry.x0; x <= entry.x1; x++) {
    for (int y = entry.y0; y <= entry.y1; y++) {
      auto cell = cells.find(cellKey(x, y));
      if (cell == cells.end()) continue;
      drop(cell->second);
      if (cell->second.empty()) cells.erase(cell);
    }
  }
}

template <class Visit>
void SpatialGrid::forEachList(const Entry& entry, Visit visit) {
  if (entry.loose) {
    visit(loose);
    return;
  }
  if (entry.p_home != nullptr) {
    visit(*entry.p_home);
    return;
  }
  for (int x = entry.x0; x <= entry.x1; x++) {
    for (int y = entry.y0; y <= entry.y1; y++) {
      auto cell = cells.find(cellKey(x, y));
      if (cell != cells.end()) visit(cell->second);
    }
  }
}

int SpatialGrid::insert(Object* p_o, Box world_box, std::uint64_t rank, std::uint8_t tag) {
  if (p_o == nullptr || contains(p_o)) return -1;
  try {
    auto added = entries.emplace(p_o, Entry());
    Entry& entry = added.first->second;
    entry.item.p_object = p_o;
    entry.item.rank = rank;
    entry.item.tag = tag;
    place(entry, world_box);
    if (!file(entry)) {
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
  unfile(entry->second);
  entries.erase(entry);
  return 0;
}

int SpatialGrid::move(const Object* p_o, Box world_box) {
  auto found = entries.find(p_o);
  if (found == entries.end()) return 0;
  Entry& entry = found->second;
  Entry moved = entry;
  place(moved, world_box);
  bool same_cells =
      moved.loose == entry.loose &&
      (moved.loose || (moved.x0 == entry.x0 && moved.y0 == entry.y0 && moved.x1 == entry.x1 && moved.y1 == entry.y1));
  if (same_cells) {
    // The common case: the object stays in its cells, whose copies of its
    // box are brought up to date where they stand.
    entry = moved;
    auto update = [&](auto& list) {
      for (Item& item : list) {
        if (item.p_object != p_o) continue;
        item = moved.item;
        return;
      }
    };
    forEachList(entry, update);
    return 0;
  }
  unfile(entry);
  entry = moved;
  if (!file(entry)) {
    entries.erase(found);
    return -1;
  }
  return 0;
}

int SpatialGrid::setTag(const Object* p_o, std::uint8_t tag) {
  auto found = entries.find(p_o);
  if (found == entries.end()) return -1;
  Entry& entry = found->second;
  entry.item.tag = tag;
  auto update = [&](auto& list) {
    for (Item& item : list)
      if (item.p_object == p_o) item.tag = tag;
  };
  forEachList(entry, update);
  return 0;
}

bool SpatialGrid::contains(const Object* p_o) const { return entries.count(p_o) != 0; }

int SpatialGrid::getCount() const { return static_cast<int>(entries.size()); }

void SpatialGrid::clear() {
  entries.clear();
  cells.clear();
  loose.clear();
}

bool SpatialGrid::gather(Box box, const Object* p_exclude) const {
  int x0, y0, x1, y1;
  hits.clear();
  if (!span(box, x0, y0, x1, y1)) return false;
  long long covered = (static_cast<long long>(x1) - x0 + 1) * (static_cast<long long>(y1) - y0 + 1);
  // Each cell visited costs a lookup; past a few per object a scan is cheaper.
  if (covered > MAX_CELLS_PER_OBJECT && covered > static_cast<long long>(entries.size()) / 4) return false;

  const float qx = box.getCorner().getX();
  const float qy = box.getCorner().getY();
  const float q_far_x = qx + box.getHorizontal();
  const float q_far_y = qy + box.getVertical();
  // boxIntersectsBox(item's box, box), written out on the stored floats so
  // that a query touches no object; the same comparisons in the same order.
  auto meets = [&](const Item& item) {
    bool x_overlap = (qx <= item.x && item.x <= q_far_x) || (item.x <= qx && qx <= item.far_x);
    bool y_overlap = (qy <= item.y && item.y <= q_far_y) || (item.y <= qy && qy <= item.far_y);
    return x_overlap && y_overlap;
  };
  try {
    for (int x = x0; x <= x1; x++) {
      for (int y = y0; y <= y1; y++) {
        auto cell = cells.find(cellKey(x, y));
        if (cell == cells.end()) continue;
        for (const Item& item : cell->second) {
          if (item.p_object == p_exclude) continue;
          // An object in several of these cells counts in the first of them.
          if ((item.cell_x > x0 ? item.cell_x : x0) != x || (item.cell_y > y0 ? item.cell_y : y0) != y) continue;
          if (meets(item)) hits.emplace_back(item.rank, &item);
        }
      }
    }
    for (const Item& item : loose)
      if (item.p_object != p_exclude && meets(item)) hits.emplace_back(item.rank, &item);
  } catch (const std::bad_alloc&) {
    hits.clear();
    return false;
  }
  // Ranks are unique: the order is fixed by them alone.
  if (hits.size() > 1)
    std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return true;
}

int SpatialGrid::query(Box box, const Object* p_exclude, ObjectList& found) const {
  if (!gather(box, p_exclude)) return -1;
  for (const auto& hit : hits)
    if (found.insert(hit.second->p_object) != 0) return -1;
  return 0;
}

int SpatialGrid::queryBoxes(Box box, const Object* p_exclude, std::vector<Hit>& found) const {
  found.clear();
  if (!gather(box, p_exclude)) return -1;
  try {
    for (const auto& hit : hits) {
      const Item& item = *hit.second;
      found.push_back(Hit{item.p_object, item.x, item.y, item.far_x, item.far_y, static_cast<std::uint8_t>(item.tag)});
    }
  } catch (const std::bad_alloc&) {
    found.clear();
    return -1;
  }
  return 0;
}

}  // namespace zp
