/// \class zp::PathFind
/// One A* search across a map's grid of cells for one object, advanced a
/// step at a time. It reads the map it is given (PathMap) and nothing else of
/// the world; the path manager owns the searches it makes.
///
/// Games do not build searches themselves: Object::findPath has the path
/// manager make one on the world's map and receives the outcome as an
/// EventPath. The grid is 8-connected; a cell is blocked where the object
/// would overlap a HARD object, and a diagonal step may pass one blocked
/// corner but not two.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <zephel/events/EventPath.h>
#include <zephel/geometry/Path.h>
#include <zephel/path/PathMap.h>
#include <zephel/world/SpatialGrid.h>

namespace zp {

class Object;

class PathFind {
 public:
  /// A search on the map for p_o from the start cell to the goal cell, or,
  /// with a target, to the first cell where p_o would touch the target placed
  /// on the goal cell. The node graph is sized from the map's boundary as it
  /// is now, borrowed from the map's spare storage; it is absent when it
  /// cannot be allocated, logged as
  /// "PathFind::PathFind(): Error! unable to allocate node graph of %d x %d cells.",
  /// and the search then fails at its first step. The map is not owned and
  /// must outlive the search.
  PathFind(PathMap& map, Object* p_o, int start_x, int start_y, int goal_x, int goal_y, Object* p_target = nullptr);
  /// The same search on the world, as the path manager's map shows it
  /// (PathManager::getWorldMap()).
  PathFind(Object* p_o, int start_x, int start_y, int goal_x, int goal_y, Object* p_target = nullptr);
  /// Leaves the node graph with the map's spare storage.
  ~PathFind();
  PathFind(const PathFind&) = delete;
  PathFind& operator=(const PathFind&) = delete;

  /// One search step: expands the most promising open cell. PATH_SEARCHING,
  /// PATH_FOUND, or PATH_FAILED when no cell is left to try or the search
  /// cannot run, the latter with one of the lines
  /// "PathFind::cycleOnce(): node graph not allocated.  Cannot find path.",
  /// "PathFind::cycleOnce(): Error! no object to find a path for.",
  /// "PathFind::cycleOnce(): target object destroyed.  Cannot find path.",
  /// "PathFind::cycleOnce(): start cell (%d,%d) outside the world.  Cannot find path." or
  /// "PathFind::cycleOnce(): Error! out of memory.  Cannot find path.".
  int cycleOnce();
  /// The route from start to goal, both included, once found, else an empty
  /// path; also empty, with "PathFind::getPath(): Error! out of memory building the route.",
  /// when memory runs out.
  Path getPath() const;
  /// The object the route is for; not owned.
  Object* getObject() const;
  /// The object to reach, or null for a search to a cell; not owned.
  Object* getTarget() const;
  /// The target is being destroyed: the search must not touch it again, and
  /// fails at its next step.
  void loseTarget();

  /// Whether the search counts the cell as blocked for its object as the
  /// map stands now: placed on the cell, the object would overlap a HARD
  /// object, and the first such object in filing order does not hold the
  /// goal. False for a cell outside the node graph, and for every cell when
  /// there is no node graph or no object. Logs nothing.
  bool blockedAt(int x, int y);

  /// The cell a world coordinate lies in: rounded to the nearest cell, kept
  /// within the range of int (NaN gives -1, outside every world).
  static int cellOf(float coordinate);

 private:
  friend class PathManager;
  friend class SpareStorage;

  // An open-list entry is one key. It orders entries as a scan of the open
  // list from its end that takes only a strictly smaller f would pick them:
  // smallest f first (f is never negative, so its bits order as it does),
  // among equal f the latest discovered. Its low half names the cell by its
  // discovery number. Each open cell has one entry, lowered where it stands
  // when the cell's f falls.
  static uint64_t openKey(float f, uint32_t sequence);

  // What a search keeps of an open or closed cell besides its mark. Its f is
  // not kept: g plus the straight-line distance to the goal, worked out
  // again, is the same float.
  struct Node {
    float g;
    // When the cell was discovered: the tie-break among equal f.
    uint32_t discovery;
  };
  struct FreeBlock {
    void operator()(void* p_block) const;
  };

  // What a search keeps per cell, handed on through the map's spare storage
  // to the next search of the same graph size so that no search clears or
  // allocates it afresh: every mark carries the number of the search or
  // sweep that made it, and a mark with an older number counts as none.
  struct Storage {
    int width = 0;
    int height = 0;
    // Per cell, row-major, one word: whether the current search has it open
    // or closed (VISIT_BITS, valid only under the search number in the bits
    // from SEARCH_SHIFT up), the neighbour it was reached from (PARENT_BITS:
    // the number of the step in NEIGHBOURS that leads from there to it) and
    // its blocked state once its chunk is swept (BLOCKED_BITS). All that a
    // look at a neighbour needs, in one place, so that the part of the map a
    // search works in stays in the cache. Zeroed when allocated: pages the
    // searches never reach are never touched. Sixteen bits, so that it takes
    // little room in the cache; the search number wraps often, and every
    // cell's visit and parent are cleared then (its blocked state stays).
    std::unique_ptr<uint16_t[], FreeBlock> marks;
    // Per open or closed cell, what is read only once the mark says so.
    std::unique_ptr<Node[], FreeBlock> nodes;
    // Per chunk of CHUNK x CHUNK cells, the sweep that last worked it out.
    std::unique_ptr<uint32_t[]> swept;
    int chunks_across = 0;
    size_t chunk_count = 0;
    // The cell of each discovery number of the current search.
    std::unique_ptr<uint32_t[]> discovered;
    // A four-way heap of open entries, one per open cell, smallest key at
    // the front.
    std::vector<uint64_t> open_heap;
    // Where in the heap the entry of each discovery number stands.
    std::unique_ptr<uint32_t[]> place;
    // The solid objects of the chunk being swept.
    std::vector<SpatialGrid::Hit> solids;
    uint32_t search = 0;
    uint32_t sweep = 0;
    // What the blocked marks of the current sweep were worked out for. They
    // hold for the next search too while the HARD objects stay as they were,
    // for a seeker of the same box (the same seeker, when it is HARD: it is
    // no obstacle to itself), and while no HARD object holds the goal of
    // either search.
    bool marks_known = false;
    std::uint64_t hard_version = 0;
    Box seeker_box;
    const Object* p_excluded = nullptr;
    std::pair<int, int> marks_goal;
    // Whether a HARD object met by the sweep holds marks_goal.
    bool goal_held = false;
  };
  enum CellMark : uint32_t {
    OPEN = 1,
    CLOSED = 2,
    VISIT_BITS = 3,
    DECIDED = 4,
    BLOCKED = 8,
    BLOCKED_BITS = 12,
    PARENT_BITS = 7 << 4,
  };
  static constexpr int PARENT_SHIFT = 4;
  static constexpr int SEARCH_SHIFT = 7;
  // Chunks are CHUNK_SHIFT bits of cells on a side: blocked cells are worked
  // out a chunk at a time, as the search first reaches into it.
  static constexpr int CHUNK_SHIFT = 4;
  static constexpr int CHUNK = 1 << CHUNK_SHIFT;

  // Storage for a graph of the size, with a new search number and sweep;
  // throws std::bad_alloc when it cannot be had.
  static std::unique_ptr<Storage> makeStorage(int width, int height);
  // A new sweep number: every blocked state worked out before is forgotten,
  // and the marks made from now on are for the map, seeker and goal as they
  // are.
  void forgetBlocked();
  // Forgets the blocked states unless they still hold; read while the map
  // can have changed since the last look.
  void checkBlocked();
  // Whether the marks left by the search before this one hold for it.
  bool marksHold();
  // Whether the HARD objects and the seeker are as the marks were worked out
  // for; needs an object.
  bool sameMapAndSeeker() const;
  // Whether a HARD object other than the seeker holds the goal position.
  bool goalHeld();

  // Up to count search steps in one call, as that many cycleOnce calls in a
  // row would run them, ending with the first step that ends the search; the
  // number of steps run goes to taken. The map stays as it is between them,
  // so it is looked at once.
  int cycleMany(int count, int& taken);
  // The part of a step that checks whether the search can run and looks at
  // the map if it may have changed: PATH_SEARCHING when it can go on.
  int prepare();
  // The rest of cycleMany: expands the most promising open cell, step after
  // step, counting the steps in taken (which counts the first already).
  int expand(int count, int& taken);
  // getPath without the guard against running out of memory.
  Path route() const;
  int index(int x, int y) const { return y * graph_width + x; }
  bool inGraph(int x, int y) const { return x >= 0 && y >= 0 && x < graph_width && y < graph_height; }
  static bool inBounds(int x, int y, int width, int height) { return x >= 0 && y >= 0 && x < width && y < height; }
  // The cell's mark with only the search number and OPEN or CLOSED left,
  // compared with visitMark.
  static uint32_t visitOf(uint32_t mark) { return mark & ~uint32_t(BLOCKED_BITS | PARENT_BITS); }
  uint32_t visitMark(CellMark visit) const { return (store->search << SEARCH_SHIFT) | visit; }
  // Whether the object standing at (x, y) would overlap a HARD object other
  // than one that holds the goal, judged by the first HARD object in filing
  // order that it overlaps there. Worked out for a whole chunk at once, from
  // the solid objects that can reach into it, while the map stays as it is.
  bool isBlocked(int x, int y) {
    ensureSwept(x, y);
    return (store->marks[index(x, y)] & BLOCKED) != 0;
  }
  void ensureSwept(int x, int y) {
    int chunk = (y >> CHUNK_SHIFT) * store->chunks_across + (x >> CHUNK_SHIFT);
    if (store->swept[chunk] != store->sweep) sweepChunk(x >> CHUNK_SHIFT, y >> CHUNK_SHIFT);
  }
  void sweepChunk(int chunk_x, int chunk_y);
  // A bit per move in NEIGHBOURS (by its number) to a neighbour of the cell
  // at p, in a graph w cells wide, that is neither blocked nor closed and,
  // for a diagonal, not between two blocked cells. Reads four cells from one
  // left of the cell in each of the three rows at once, so the cell must
  // have a neighbour on every side and the storage hold a cell beyond its
  // last; the blocked states must be swept.
  static uint32_t openMoves(const uint16_t* p, int w, uint32_t closed_mark);

  // Not owned.
  PathMap& map;
  Object* p_object;
  Object* p_target;
  bool target_lost;
  std::pair<int, int> start;
  std::pair<int, int> goal;
  // The size of the node graph as allocated: the boundary may change later,
  // the storage does not.
  bool has_graph;
  int graph_width;
  int graph_height;
  std::unique_ptr<Storage> store;
  int open_count;
  uint32_t next_sequence;
  // The map's stamp under which the boundary was read and the blocked states
  // last checked.
  unsigned long long map_stamp;
  // The boundary in whole cells, within the graph, read under that stamp; -1
  // until read.
  int bounds_width;
  int bounds_height;
  bool found;
};

}  // namespace zp
