#include <zephel/path/PathManager.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>

#include <zephel/core/Clock.h>
#include <zephel/core/LogManager.h>
#include <zephel/core/LoopState.h>
#include <zephel/events/EventPath.h>
#include <zephel/path/PathFind.h>
#include <zephel/world/Object.h>
#include <zephel/world/SceneGraph.h>
#include <zephel/world/WorldManager.h>
#include "world/PathService.h"

namespace zp {

namespace {

// What objects ask of path finding: each search, made here on the world's
// map, is the manager's until its object ends it.
class ManagerPathService : public PathService {
 public:
  PathFind* startSearch(Object* p_seeker, Vector goal, Object* p_target) override {
    PathManager& manager = PathManager::getInstance();
    const Vector position = p_seeker->getPosition();
    std::unique_ptr<PathFind> p_new;
    try {
      p_new = std::make_unique<PathFind>(manager.getWorldMap(), p_seeker, PathFind::cellOf(position.getX()),
                                         PathFind::cellOf(position.getY()), PathFind::cellOf(goal.getX()),
                                         PathFind::cellOf(goal.getY()), p_target);
    } catch (const std::bad_alloc&) {
      LogManager::getInstance().writeLog("Object::findPath(): Error! unable to allocate path search.");
      return nullptr;
    }
    PathFind* p_search = p_new.get();
    if (manager.addPathFind(std::move(p_new)) != 0) return nullptr;
    return p_search;
  }

  void endSearch(PathFind* p_search) override { PathManager::getInstance().removePathFind(p_search); }

  void removeTarget(const Object* p_target) override { PathManager::getInstance().removeTarget(p_target); }
};

ManagerPathService service;
const bool service_set = (PathService::set(&service), true);

}  // namespace

PathManager::PathManager()
    : spare_storage(),
      world_map(*this),
      jobs(),
      requests(),
      p_cursor(nullptr),
      min_cycle_time(0),
      world_stamp(0),
      in_cycle(false) {
  setType("PathManager");
}

PathManager& PathManager::getInstance() {
  static PathManager path_manager;
  return path_manager;
}

int PathManager::startUp() {
  if (isStarted()) {
    LogManager::getInstance().writeLog("PathManager::startup(): already started.");
    return 0;
  }
  min_cycle_time = LoopState::getInstance().getFrameTime() / 10;
  Manager::startUp();
  LogManager::getInstance().writeLog(5, "PathManager::startUp(): successfully started.");
  return 0;
}

void PathManager::shutDown() {
  Manager::shutDown();
  spare_storage.clear();
  LogManager::getInstance().writeLog(5, "PathManager::shutDown(): successfully stopped.");
}

template <typename More, typename Span>
int PathManager::sweep(More more, Span span) {
  bool was_in_cycle = in_cycle;
  in_cycle = true;
  ++world_stamp;
  Cursor cursor{0, p_cursor};
  p_cursor = &cursor;
  int steps = 0;
  while (activeCount() > 0 && more(steps, false)) {
    for (cursor.next = 0; cursor.next < jobs.size() + requests.size();) {
      const size_t place = cursor.next++;
      if (place >= jobs.size()) {
        DijkstraRequest* p_request = requests[place - jobs.size()].get();
        if (!p_request->isComputing()) continue;
        // Alone, a request takes in one call the steps the sweeps would give
        // it one at a time; a step that finishes a map may settle fewer cells.
        const int span_steps = activeCount() == 1 ? span(steps) : 1;
        // Its function may end it: it is not touched after the call.
        bool finished = false;
        const int settled = p_request->advance(span_steps * DijkstraRequest::CELLS_PER_STEP, &finished);
        steps += settled <= 0 ? 1 : (settled + DijkstraRequest::CELLS_PER_STEP - 1) / DijkstraRequest::CELLS_PER_STEP;
        // Its function may move, create or re-shape objects.
        if (finished) ++world_stamp;
        if (!more(steps, true)) break;
        continue;
      }
      PathFind* p_job = jobs[place].get();
      // A search on its own gets, in one call, the steps the sweeps would
      // give it one at a time up to the next look at the clock or the count.
      int taken = 1;
      int result = activeCount() == 1 ? p_job->cycleMany(span(steps), taken) : p_job->cycleOnce();
      steps += taken;
      if (result == PATH_FAILED || result == PATH_FOUND) {
        EventPath event(result, p_job->getPath());
        // Straight to the object, active or not. Its handler usually ends
        // the job, which destroys it and moves the cursor back onto the job
        // after it.
        Object* p_o = p_job->getObject();
        if (p_o) p_o->eventHandler(&event);
        // A handler may move, create or re-shape objects.
        ++world_stamp;
      }
      if (!more(steps, true)) break;
    }
  }
  p_cursor = cursor.p_outer;
  in_cycle = was_in_cycle;
  return steps;
}

int PathManager::cycle(int time_limit) {
  int limit = std::max(min_cycle_time, time_limit);
  Clock clock;
  // The clock is read after every few dozen steps (a reading costs about as
  // much as a search step, 32 steps a few microseconds, far less than the
  // millisecond the limit counts in); that reading serves both the end of
  // the sweep and the end of the cycle.
  constexpr int STEPS_PER_READING = 32;
  int elapsed = clock.split() / 1000;
  int steps = sweep(
      [&](int steps_run, bool after_step) {
        if (!after_step) return elapsed < limit;
        if (steps_run % STEPS_PER_READING != 0) return true;
        elapsed = clock.split() / 1000;
        return elapsed <= limit;
      },
      [](int steps_run) { return STEPS_PER_READING - steps_run % STEPS_PER_READING; });
  if (elapsed > limit) LogManager::getInstance().writeLog(5, "PathManager::cycle(): cycle time %d exceeded.", limit);
  return steps;
}

int PathManager::cycleSteps(int count) {
  if (count <= 0) return 0;
  return sweep([count](int steps, bool) { return steps < count; }, [count](int steps) { return count - steps; });
}

int PathManager::addPathFind(std::unique_ptr<PathFind> p_path_find) {
  if (!p_path_find) {
    LogManager::getInstance().writeLog("PathManager::addPathFind(): Error! no path search given.");
    return -1;
  }
  const size_t place = jobs.size();
  try {
    jobs.push_back(std::move(p_path_find));
  } catch (const std::bad_alloc&) {
    LogManager::getInstance().writeLog("PathManager::addPathFind(): Error! unable to add path search.");
    return -1;
  }
  // The new search comes before the requests: sweeps already past it keep
  // their place among them.
  for (Cursor* p_c = p_cursor; p_c; p_c = p_c->p_outer)
    if (place < p_c->next) p_c->next++;
  return 0;
}

int PathManager::addDijkstra(std::unique_ptr<DijkstraRequest> p_request) {
  if (!p_request) {
    LogManager::getInstance().writeLog("PathManager::addDijkstra(): Error! no Dijkstra request given.");
    return -1;
  }
  try {
    requests.push_back(std::move(p_request));
  } catch (const std::bad_alloc&) {
    LogManager::getInstance().writeLog("PathManager::addDijkstra(): Error! unable to add Dijkstra request.");
    return -1;
  }
  return 0;
}

int PathManager::removeDijkstra(DijkstraRequest* p_request) {
  if (!p_request) return -1;
  auto it = std::find_if(requests.begin(), requests.end(),
                         [p_request](const std::unique_ptr<DijkstraRequest>& p_r) { return p_r.get() == p_request; });
  if (it == requests.end()) return -1;
  const size_t place = jobs.size() + static_cast<size_t>(it - requests.begin());
  for (Cursor* p_c = p_cursor; p_c; p_c = p_c->p_outer)
    if (place < p_c->next) p_c->next--;
  // Out of the list before it is destroyed: its function may be what runs.
  std::unique_ptr<DijkstraRequest> p_gone = std::move(*it);
  requests.erase(it);
  return 0;
}

int PathManager::getDijkstraCount() const { return static_cast<int>(requests.size()); }

size_t PathManager::activeCount() const {
  size_t count = jobs.size();
  for (const std::unique_ptr<DijkstraRequest>& p_request : requests)
    if (p_request->isComputing()) count++;
  return count;
}

int PathManager::removePathFind(PathFind* p_path_find) {
  if (!p_path_find) return -1;
  auto it = std::find_if(jobs.begin(), jobs.end(),
                         [p_path_find](const std::unique_ptr<PathFind>& p_job) { return p_job.get() == p_path_find; });
  if (it == jobs.end()) return -1;
  const size_t place = static_cast<size_t>(it - jobs.begin());
  // The sweeps under way go on with the job that now takes the next place.
  for (Cursor* p_c = p_cursor; p_c; p_c = p_c->p_outer)
    if (place < p_c->next) p_c->next--;
  jobs.erase(it);
  return 0;
}

int PathManager::getPathFindCount() const { return static_cast<int>(jobs.size()); }

void PathManager::removeTarget(const Object* p_target) {
  if (!p_target) return;
  for (const std::unique_ptr<PathFind>& p_job : jobs) {
    if (p_job->getTarget() == p_target) p_job->loseTarget();
  }
}

unsigned long long PathManager::getWorldStamp() { return in_cycle ? world_stamp : ++world_stamp; }

int PathManager::getSpareStorageCount() const { return spare_storage.getCount(); }

PathMap& PathManager::getWorldMap() { return world_map; }

PathManager::WorldMap::WorldMap(PathManager& manager) : manager(manager) {}

Box PathManager::WorldMap::getBoundary() const { return WorldManager::getInstance().getBoundary(); }

const SceneGraph& PathManager::WorldMap::getSceneGraph() const { return WorldManager::getInstance().getSceneGraph(); }

unsigned long long PathManager::WorldMap::getStamp() { return manager.getWorldStamp(); }

SpareStorage& PathManager::WorldMap::getSpareStorage() { return manager.spare_storage; }

}  // namespace zp
