/// \class zp::PathFind
/// One A* search across the world's grid of cells for one object, advanced a
/// step at a time by the path manager. The object that asked for it owns it.
///
/// Games do not build searches themselves: Object::findPath makes one, hands
/// it to the path manager and receives the outcome as an EventPath. The grid
/// is 8-connected; a cell is blocked where the object would overlap a HARD
/// object, and a diagonal step may pass one blocked corner but not two.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <zephel/path/PathNode.h>
#include <zephel/world/Path.h>

namespace zp {

class Object;

/// Outcome of one search step, also the result carried by EventPath.
enum PathResult {
  PATH_FAILED = 0,     ///< No route: none exists, or the search could not run.
  PATH_SEARCHING = 1,  ///< The search goes on; never sent in an event.
  PATH_FOUND = 2,      ///< A route was found.
};

class PathFind {
 public:
  /// A search for p_o from the start cell to the goal cell, or, with a target,
  /// to the first cell where p_o would touch the target placed on the goal
  /// cell. The node graph is sized from the world boundary as it is now; it is
  /// absent when it cannot be allocated, logged as
  /// "PathFind::PathFind(): Error! unable to allocate node graph of %d x %d cells.",
  /// and the search then fails at its first step.
  PathFind(Object* p_o, int start_x, int start_y, int goal_x, int goal_y, Object* p_target = nullptr);
  /// Releases the node graph and the lists.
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

  /// The cell a world coordinate lies in: rounded to the nearest cell, kept
  /// within the range of int (NaN gives -1, outside every world).
  static int cellOf(float coordinate);

 private:
  enum CellState : uint8_t { NEW = 0, OPEN = 1, CLOSED = 2 };
  enum Blocked : uint8_t { UNKNOWN = 0, FREE = 1, BLOCKED = 2 };

  // An open-list entry. An entry goes stale once its cell is closed; a cell's
  // newest entry always sorts first among its own, since its f only falls.
  struct OpenEntry {
    float f;
    uint32_t sequence;
    int x;
    int y;
  };
  // Smallest f first; among equal f the latest discovered, as a scan of the
  // open list from its end that takes only a strictly smaller f would pick.
  struct LaterIsBetter {
    bool operator()(const OpenEntry& a, const OpenEntry& b) const {
      if (a.f != b.f) return a.f > b.f;
      return a.sequence < b.sequence;
    }
  };

  // cycleOnce and getPath without the guard against running out of memory.
  int step();
  Path route() const;
  int index(int x, int y) const { return y * graph_width + x; }
  bool inGraph(int x, int y) const { return x >= 0 && y >= 0 && x < graph_width && y < graph_height; }
  // Whether the object standing at (x, y) would overlap a HARD object other
  // than one that holds the goal; worked out once per cell while the world
  // stays as it is.
  bool isBlocked(int x, int y);
  bool computeBlocked(int x, int y) const;
  // The open cell to expand next; false when the open list is empty.
  bool popOpen(int& x, int& y);
  void pushOpen(int x, int y);

  Object* p_object;
  Object* p_target;
  bool target_lost;
  std::pair<int, int> start;
  std::pair<int, int> goal;
  // The node graph, row-major (node_graph[y * graph_width + x]), and its size
  // as allocated: the boundary may change later, the storage does not.
  bool has_graph;
  int graph_width;
  int graph_height;
  std::unique_ptr<PathNode[]> node_graph;
  // The open and closed lists: a cell's membership, its discovery order, and
  // a heap of open entries.
  std::vector<CellState> cell_state;
  std::unique_ptr<uint32_t[]> discovery;
  std::vector<OpenEntry> open_heap;
  int open_count;
  uint32_t next_sequence;
  // Blocked states worked out under the world stamp blocked_stamp.
  std::vector<Blocked> blocked;
  unsigned long long blocked_stamp;
  bool found;
};

}  // namespace zp
