// A uniform grid of cells over the whole plane that files objects by the world
// box they cover, so that the objects meeting a box are found by visiting the
// few cells it covers instead of testing every object. The scene graph owns one
// for its solid objects and keeps the filed boxes current.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Box.h"
#include "ObjectList.h"

namespace zp {

class Object;

class SpatialGrid {
 public:
  SpatialGrid();

  // Cell size in world cells; -1 (and no change) unless both are positive and
  // finite. Empties the grid.
  int setCellSize(float width, float height);
  float getCellWidth() const;
  float getCellHeight() const;

  // Files the object under the box; rank orders it among query results. -1 if
  // it is already filed or memory runs out (nothing is filed then).
  int insert(Object* p_o, Box world_box, std::uint64_t rank);
  // -1 if the object is not filed.
  int remove(const Object* p_o);
  // Re-files a filed object under its new box; an object not filed is left
  // alone. -1 only when memory runs out, and the object is then not filed.
  int move(const Object* p_o, Box world_box);
  bool contains(const Object* p_o) const;
  int getCount() const;
  void clear();

  // Appends every filed object other than p_exclude whose box intersects the
  // box (edges included), in rank order. -1 when the box covers more cells
  // than a scan of all objects would cost, or memory runs out: the caller
  // scans instead.
  int query(Box box, const Object* p_exclude, ObjectList& found) const;

 private:
  struct Entry {
    Object* p_object;
    Box box;
    std::uint64_t rank;
    // The cells covered, inclusive; unused when loose.
    int x0, y0, x1, y1;
    // Filed in no cell, tested by every query: boxes that are not finite, lie
    // beyond the cell numbering or cover too many cells.
    bool loose;
    // The last query that met this entry, so that an entry in several cells
    // is tested once.
    mutable std::uint64_t seen;
  };

  struct CellHash {
    std::size_t operator()(std::uint64_t key) const;
  };

  // The cells a box covers; false when it cannot be filed by cells.
  bool span(Box box, int& x0, int& y0, int& x1, int& y1) const;
  // Puts the entry into its cells (or the loose list); false, with the entry
  // in none of them, when memory runs out.
  bool file(Entry* p_entry);
  void unfile(Entry* p_entry);
  // Sets the entry's cells from its box.
  void place(Entry* p_entry) const;

  float cell_width;
  float cell_height;
  std::unordered_map<const Object*, Entry> entries;
  std::unordered_map<std::uint64_t, std::vector<Entry*>, CellHash> cells;
  std::vector<Entry*> loose;
  mutable std::uint64_t query_count;
  // Scratch for query results before they are put in rank order.
  mutable std::vector<const Entry*> hits;
};

}  // namespace zp
