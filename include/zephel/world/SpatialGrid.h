/// \class zp::SpatialGrid
/// A uniform grid of cells over the whole plane that files objects by the world
/// box they cover, so that the objects meeting a box are found by visiting the
/// few cells it covers instead of testing every object. The scene graph owns one
/// for its solid objects and keeps the filed boxes current. It writes no log:
/// its callers do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <unordered_map>
#include <utility>
#include <vector>

#include <zephel/core/ObjectList.h>
#include <zephel/geometry/Box.h>

namespace zp {

class Object;

class SpatialGrid {
 public:
  /// An empty grid of 20 x 8 cells.
  SpatialGrid();

  /// Cell size in world cells: 0, or -1 (and no change) unless both are
  /// positive and finite. Empties the grid.
  int setCellSize(float width, float height);
  /// The width of a cell in world cells.
  float getCellWidth() const;
  /// The height of a cell in world cells.
  float getCellHeight() const;

  /// Files the object under the box; rank orders it among query results (below
  /// 2^56). The tag is the caller's, handed back with each box query. 0, or -1
  /// if it is null, already filed, or memory runs out (nothing is filed then).
  int insert(Object* p_o, Box world_box, std::uint64_t rank, std::uint8_t tag = 0);
  /// Gives a filed object a new tag; -1 (and nothing changed) if the object
  /// is not filed. Logs nothing.
  int setTag(const Object* p_o, std::uint8_t tag);
  /// Takes the object out: 0, or -1 if it is not filed.
  int remove(const Object* p_o);
  /// Re-files a filed object under its new box; an object not filed is left
  /// alone. 0; -1 only when memory runs out, and the object is then not filed.
  int move(const Object* p_o, Box world_box);
  /// Whether the object is filed.
  bool contains(const Object* p_o) const;
  /// The number of objects filed.
  int getCount() const;
  /// Forgets every object; the cell size stays.
  void clear();

  /// Appends every filed object other than p_exclude whose box intersects the
  /// box (edges included), in rank order: 0. -1 when the box covers more cells
  /// than a scan of all objects would cost, or memory runs out: the caller
  /// scans instead.
  int query(Box box, const Object* p_exclude, ObjectList& found) const;

  /// A filed object as a query meets it: its world box as the intersection
  /// test reads it (corner, and corner plus size summed in float) and its tag.
  struct Hit {
    Object* p_object;  ///< The object filed; not owned.
    float x;           ///< The box's left edge.
    float y;           ///< The box's top edge.
    float far_x;       ///< The box's right edge: x plus width, summed in float.
    float far_y;       ///< The box's bottom edge: y plus height, summed in float.
    std::uint8_t tag;  ///< The tag given at filing or by setTag.
  };
  /// The same objects as query, in the same order, with their boxes and tags,
  /// in place of the vector's content; -1 (and the vector empty) when query
  /// would give -1. Logs nothing.
  int queryBoxes(Box box, const Object* p_exclude, std::vector<Hit>& found) const;

 private:
  // What a cell holds of an object: its box as the intersection test reads it
  // (corner and far ends, summed in float exactly as the test sums them), kept
  // next to its neighbours so that a query reads no object.
  struct Item {
    float x, y, far_x, far_y;
    Object* p_object;
    std::uint64_t rank : 56;
    std::uint64_t tag : 8;
    // The first cell the object covers; a query reports an object met in
    // several cells only from the first cell that both cover.
    int cell_x, cell_y;
  };

  struct Entry {
    Item item;
    // The cells covered, inclusive; unused when loose.
    int x0, y0, x1, y1;
    // Filed in no cell, tested by every query: boxes that are not finite, lie
    // beyond the cell numbering or cover too many cells.
    bool loose;
    // The one cell of an object that covers only one, found without a lookup
    // when it moves; a cell outlives the objects in it. Null otherwise.
    std::pmr::vector<Item>* p_home;
  };

  struct CellHash {
    std::size_t operator()(std::uint64_t key) const;
  };

  // The cells a box covers; false when it cannot be filed by cells.
  bool span(Box box, int& x0, int& y0, int& x1, int& y1) const;
  // Sets the entry's box and cells.
  void place(Entry& entry, Box box) const;
  // Puts the entry's item into its cells (or the loose list); false, with the
  // item in none of them, when memory runs out.
  bool file(Entry& entry);
  void unfile(const Entry& entry);
  // Calls visit with each list that holds the entry's item: the loose list, its
  // one cell, or each of its cells.
  template <class Visit>
  void forEachList(const Entry& entry, Visit visit);
  // Gathers the items meeting the box into hits, in rank order; false as
  // query's -1.
  bool gather(Box box, const Object* p_exclude) const;

  float cell_width;
  float cell_height;
  // The entries and cells come from one pool rather than from blocks strewn
  // among the objects, so that the grid stays in few cache lines: it is read
  // for every move and every query.
  std::pmr::unsynchronized_pool_resource pool;
  std::pmr::unordered_map<const Object*, Entry> entries;
  std::pmr::unordered_map<std::uint64_t, std::pmr::vector<Item>, CellHash> cells;
  std::vector<Item> loose;
  // Scratch for query results before they are put in rank order.
  mutable std::vector<std::pair<std::uint64_t, const Item*>> hits;
};

}  // namespace zp
