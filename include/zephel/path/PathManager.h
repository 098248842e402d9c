/// \class zp::PathManager
/// Runs the pending path searches a step at a time within each frame's budget
/// and hands finished ones to their objects. It owns the searches; an object
/// holds its own only to end it.
#pragma once

#include <memory>
#include <vector>

#include <zephel/core/Manager.h>
#include <zephel/geometry/Box.h>
#include <zephel/path/DijkstraRequest.h>
#include <zephel/path/PathFind.h>
#include <zephel/path/PathMap.h>
#include <zephel/path/SpareStorage.h>

namespace zp {

class Object;
class SceneGraph;

class PathManager : public Manager {
 public:
  /// The one instance, created at the first call and alive until the program exits.
  static PathManager& getInstance();

  /// Takes a tenth of the game manager's frame time as the least time a cycle
  /// gets. Always 0; starting twice changes nothing and writes
  /// "PathManager::startup(): already started.".
  int startUp() override;
  /// Marks the manager stopped; the pending searches stay pending until their
  /// objects end them.
  void shutDown() override;

  /// Steps the pending searches, and the Dijkstra requests that compute, in
  /// turn, sweep after sweep, for time_limit
  /// milliseconds (at least a tenth of the frame time); a search that ends is
  /// reported to its object as an EventPath, whether the object is active or not.
  /// Returns the number of search steps (each what one cycleOnce call does)
  /// it ran, which a recording keeps so that a replay makes the same progress.
  int cycle(int time_limit);
  /// Runs exactly count search steps over the pending searches, in the order
  /// cycle would run them, with no clock: a replay's path finding, step for
  /// step as recorded. Stops early when no search is left. Returns the number
  /// of steps run.
  int cycleSteps(int count);

  /// Takes the search and appends it to the pending ones; 0, or -1 for a null
  /// one ("PathManager::addPathFind(): Error! no path search given.") or when
  /// memory runs out ("PathManager::addPathFind(): Error! unable to add path search.",
  /// and the search is destroyed).
  int addPathFind(std::unique_ptr<PathFind> p_path_find);
  /// Ends the pending search and destroys it; 0, or -1 if it is null or not
  /// pending. An event handler may end any search, its own among them, while
  /// a cycle runs: every other search still takes its turn in that sweep.
  int removePathFind(PathFind* p_path_find);
  /// The searches pending.
  int getPathFindCount() const;
  /// Takes the Dijkstra request and keeps it with the searches: while it
  /// computes, each sweep of a cycle gives it a step (DijkstraRequest::CELLS_PER_STEP
  /// cells) in its turn after theirs, and a step counts as a search step does.
  /// It stays until removed, computing again whenever it is started. 0, or
  /// -1 for a null one ("PathManager::addDijkstra(): Error! no Dijkstra request given.")
  /// or when memory runs out ("PathManager::addDijkstra(): Error! unable to add Dijkstra request.",
  /// and the request is destroyed).
  int addDijkstra(std::unique_ptr<DijkstraRequest> p_request);
  /// Destroys the request, computing or not; 0, or -1 if it is null or not
  /// held. Its own function may end it while a cycle runs.
  int removeDijkstra(DijkstraRequest* p_request);
  /// The Dijkstra requests held, computing or not.
  int getDijkstraCount() const;

  /// The object is being destroyed: no pending search may touch it as its
  /// target again.
  void removeTarget(const Object* p_target);

  /// A number that stays the same only while the world cannot change: through
  /// one cycle call, up to an event handler it calls. Outside a cycle every
  /// call returns a new number.
  unsigned long long getWorldStamp();

  /// The world as the searches the manager makes see it: the world manager's
  /// boundary and scene graph, getWorldStamp as its stamp, and the manager's
  /// spare storage. Lives as long as the manager.
  PathMap& getWorldMap();

  /// How many per-cell storages of finished searches on the world's map are
  /// kept for the next searches of the same graph size (at most a few, and
  /// together no more cells than the largest graph a search may have).
  int getSpareStorageCount() const;

 private:
  // The world's map: what the manager's searches read of the world.
  class WorldMap : public PathMap {
   public:
    explicit WorldMap(PathManager& manager);
    Box getBoundary() const override;
    const SceneGraph& getSceneGraph() const override;
    unsigned long long getStamp() override;
    SpareStorage& getSpareStorage() override;

   private:
    PathManager& manager;
  };

  PathManager();
  // The searches pending and the requests computing.
  size_t activeCount() const;
  // The sweeps of cycle and cycleSteps: one search step at a time, until no
  // search is left or more(steps run so far, whether after a step) says
  // stop; span(steps run so far) is how many steps may run before more could
  // say so. The count of steps run.
  template <typename More, typename Span>
  int sweep(More more, Span span);

  // Where a sweep stands in jobs, then requests, counted as one row: the
  // place of the next job to step. A job ended during a sweep (from an event
  // handler) moves back every cursor past it, one added among them moves
  // forward those past its place, so that no other job loses its turn or
  // gets two; a sweep started from a handler links to the one it runs within.
  struct Cursor {
    size_t next;
    Cursor* p_outer;
  };

  // Before the jobs, so that searches still pending when the manager goes
  // can leave their storage here.
  SpareStorage spare_storage;
  WorldMap world_map;
  std::vector<std::unique_ptr<PathFind>> jobs;
  std::vector<std::unique_ptr<DijkstraRequest>> requests;
  // The innermost sweep under way, or null.
  Cursor* p_cursor;
  int min_cycle_time;
  unsigned long long world_stamp;
  bool in_cycle;
};

}  // namespace zp
