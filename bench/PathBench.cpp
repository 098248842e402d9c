// Time of one path search across a map with 30 % of its cells blocked, start
// in one corner and goal in the other, with the blocked cells found through the
// scene graph's spatial index (indexed:1) and by scanning every solid object
// (indexed:0), in a world that stays as it is between searches (moved:0) or
// in which a HARD object moves before each (moved:1), against a plain
// Dijkstra search over a table of blocked cells on the same map and moves,
// which visits every cell; and of one collision query as a blocked-cell test
// used to make it. Prints the times, the search's time divided by the table
// search's beside its goal (judged on CPU time, the machine being shared),
// and the cost of each route (straight step 1, diagonal step the square root
// of 2).
//
// Checks, each of which makes the program exit with status 1: every run
// finishes without an error, every route is optimal (its cost is the table
// search's optimum), the index and the scan find the same route, and so do
// the searches after a move beside the map.
#include <benchmark/benchmark.h>

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <memory>
#include <queue>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <zephel/core/ObjectList.h>
#include <zephel/path/PathFind.h>
#include <zephel/path/PathManager.h>
#include <zephel/world/Box.h>
#include <zephel/world/Object.h>
#include <zephel/world/Path.h>
#include <zephel/world/SceneGraph.h>
#include <zephel/world/Vector.h>
#include <zephel/world/WorldManager.h>

#include "BenchChecks.h"
#include "TableDijkstra.h"

namespace {

using zp_bench::checkFailed;
using zp_bench::checks_failed;
using zp_bench::Collector;
using zp_bench::makeMap;
using zp_bench::optimalCost;

using Route = std::vector<std::pair<int, int>>;

double routeCost(const Route& route) {
  double cost = 0;
  for (size_t i = 1; i < route.size(); i++) {
    int dx = std::abs(route[i].first - route[i - 1].first);
    int dy = std::abs(route[i].second - route[i - 1].second);
    cost += (dx && dy) ? std::sqrt(2.0) : 1.0;
  }
  return cost;
}

// The route of each search, by size and indexed; both ways must find the same.
std::map<std::pair<int, int>, Route> zephel_route;

// Sets how the scene graph finds collisions; false (and the run skipped) if it
// did not take.
bool chooseIndex(benchmark::State& state) {
  bool indexed = state.range(1) != 0;
  zp::SceneGraph& scene_graph = zp::WorldManager::getInstance().getSceneGraph();
  if (scene_graph.setIndexed(indexed) != 0 || scene_graph.isIndexed() != indexed) {
    state.SkipWithError("the scene graph did not take the setting");
    return false;
  }
  return true;
}

// The world of one map: a 1 x 1 HARD object on every blocked cell and a
// seeker in the top-left corner. Kept for the process, one map at a time.
struct ZephelWorld {
  int size = 0;
  zp::Object* seeker = nullptr;
  // A HARD object beside the map: moving it changes no cell, but tells every
  // search that the world may have changed.
  zp::Object* mover = nullptr;

  void build(int new_size) {
    if (size == new_size) return;
    zp::WorldManager& world_manager = zp::WorldManager::getInstance();
    if (world_manager.isStarted()) world_manager.shutDown();
    world_manager.startUp();
    if (!zp::PathManager::getInstance().isStarted()) zp::PathManager::getInstance().startUp();
    size = new_size;
    world_manager.setBoundary(zp::Box(zp::Vector(0, 0), static_cast<float>(size), static_cast<float>(size)));
    std::vector<bool> map = makeMap(size);
    for (int y = 0; y < size; y++) {
      for (int x = 0; x < size; x++) {
        if (!map[static_cast<size_t>(y) * size + x]) continue;
        zp::Object* p_o = new zp::Object;
        p_o->setPosition(zp::Vector(static_cast<float>(x), static_cast<float>(y)));
      }
    }
    seeker = new zp::Object;
    seeker->setSolidness(zp::SPECTRAL);
    seeker->setPosition(zp::Vector(0, 0));
    mover = new zp::Object;
    mover->setPosition(zp::Vector(static_cast<float>(size + 5), 0));
  }
};

ZephelWorld zephel_world;

// One search after another in a world that stays as it is (moved:0), so that
// each search keeps the blocked cells the one before worked out; or with a
// HARD object moved before each (moved:1), so that each works them out
// afresh.
void BM_ZephelSearch(benchmark::State& state) {
  int size = static_cast<int>(state.range(0));
  zephel_world.build(size);
  if (!chooseIndex(state)) return;
  bool moved = state.range(2) != 0;
  zp::Object* seeker = zephel_world.seeker;
  zp::Object* mover = zephel_world.mover;
  zp::Vector goal(static_cast<float>(size - 1), static_cast<float>(size - 1));
  for (auto _ : state) {
    if (moved) mover->setPosition(mover->getPosition() + zp::Vector(0, mover->getPosition().getY() > 0 ? -1.0f : 1.0f));
    seeker->setPath(zp::Path());
    if (seeker->findPath(goal) != 0) {
      state.SkipWithError("findPath refused the search");
      return;
    }
    // Enough time to finish in one call, as a frame with room to spare would.
    zp::PathManager::getInstance().cycle(INT_MAX / 2);
  }
  zp::Path path = seeker->getPath();
  if (path.getNodeCount() == 0) {
    state.SkipWithError("no route found");
    return;
  }
  Route route;
  for (int i = 0; i < path.getNodeCount(); i++)
    route.push_back({static_cast<int>(path.getNode(i).getX()), static_cast<int>(path.getNode(i).getY())});
  if (moved) {
    if (route != zephel_route[{size, static_cast<int>(state.range(1))}])
      checkFailed("%d x %d: moving an object beside the map changed the route", size, size);
    return;
  }
  zephel_route[{size, static_cast<int>(state.range(1))}] = route;
  state.counters["route_cost"] = routeCost(route);
  state.counters["route_nodes"] = static_cast<double>(route.size());
}
BENCHMARK(BM_ZephelSearch)
    ->ArgNames({"size", "indexed", "moved"})
    ->Args({64, 1, 0})
    ->Args({64, 0, 0})
    ->Args({64, 1, 1})
    ->Args({256, 1, 0})
    ->Args({256, 0, 0})
    ->Args({256, 1, 1})
    ->Unit(benchmark::kMillisecond);

// One blocked-cell query as the search makes it: the collision list of the
// seeker placed on a cell.
void BM_ZephelCollisionQuery(benchmark::State& state) {
  int size = static_cast<int>(state.range(0));
  zephel_world.build(size);
  if (!chooseIndex(state)) return;
  zp::WorldManager& world_manager = zp::WorldManager::getInstance();
  int i = 0;
  for (auto _ : state) {
    i = (i + 7919) % (size * size);
    zp::ObjectList collisions = world_manager.getCollisions(
        zephel_world.seeker, zp::Vector(static_cast<float>(i % size), static_cast<float>(i / size)));
    benchmark::DoNotOptimize(collisions.getCount());
  }
}
BENCHMARK(BM_ZephelCollisionQuery)
    ->ArgNames({"size", "indexed"})
    ->Args({64, 1})
    ->Args({64, 0})
    ->Args({256, 1})
    ->Args({256, 0})
    ->Unit(benchmark::kMicrosecond);

// The baseline: the same map searched as a plain table of blocked cells, with
// no world behind it.
void BM_TableDijkstra(benchmark::State& state) {
  int size = static_cast<int>(state.range(0));
  std::vector<bool> map = makeMap(size);
  double cost = 0;
  for (auto _ : state) {
    cost = optimalCost(map, size);
    benchmark::DoNotOptimize(cost);
  }
  state.counters["route_cost"] = cost;
}
BENCHMARK(BM_TableDijkstra)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  std::printf("\nTimes per search in ms (wall / CPU); route costs with diagonal steps of sqrt(2).\n");
  struct Goal {
    int size;
    double ratio;
  };
  for (const Goal& goal : {Goal{64, 0.2}, Goal{256, 0.5}}) {
    int size = goal.size;
    std::string arg = "/size:" + std::to_string(size);
    double optimal = optimalCost(makeMap(size), size);
    std::printf("%d x %d: optimal route cost %.4f\n", size, size, optimal);
    for (int indexed : {1, 0}) {
      auto route = zephel_route.find({size, indexed});
      if (route == zephel_route.end()) continue;
      double cost = routeCost(route->second);
      bool is_optimal = std::fabs(cost - optimal) < 1e-3;
      const auto* times = collector.find("BM_ZephelSearch" + arg + "/indexed:" + std::to_string(indexed) + "/moved:0");
      std::printf("  zephel, %-13s %10.3f / %10.3f, route cost %.4f (%s)\n", indexed ? "indexed" : "scan",
                  times ? times->first : NAN, times ? times->second : NAN, cost,
                  is_optimal ? "optimal" : "NOT OPTIMAL");
      if (!is_optimal)
        checkFailed("%d x %d: the route found %s costs %.4f, the optimum %.4f", size, size,
                    indexed ? "with the index" : "by the scan", cost, optimal);
    }
    auto indexed_route = zephel_route.find({size, 1});
    auto scan_route = zephel_route.find({size, 0});
    if (indexed_route != zephel_route.end() && scan_route != zephel_route.end()) {
      bool same = indexed_route->second == scan_route->second;
      std::printf("  index and scan find %s route\n", same ? "the same" : "A DIFFERENT");
      if (!same) checkFailed("%d x %d: the index and the scan find different routes", size, size);
    }
    const auto* ours = collector.find("BM_ZephelSearch" + arg + "/indexed:1/moved:0");
    const auto* afresh = collector.find("BM_ZephelSearch" + arg + "/indexed:1/moved:1");
    const auto* table = collector.find("BM_TableDijkstra/" + std::to_string(size));
    if (afresh != nullptr)
      std::printf("  zephel, world moved    %10.3f / %10.3f (blocked cells worked out afresh)\n", afresh->first,
                  afresh->second);
    if (table != nullptr) std::printf("  table Dijkstra        %10.3f / %10.3f\n", table->first, table->second);
    if (ours != nullptr && table != nullptr) {
      double ratio = ours->second / table->second;
      std::printf("  search / table Dijkstra: %.3f CPU (%.3f wall); goal at most %.1f: %s\n", ratio,
                  ours->first / table->first, goal.ratio, ratio <= goal.ratio ? "met" : "NOT MET");
    }
    if (afresh != nullptr && table != nullptr)
      std::printf("  with the world moved before each search: %.3f CPU (no goal)\n", afresh->second / table->second);
  }
  benchmark::Shutdown();
  if (checks_failed) {
    std::printf("\nPath benchmark: a check failed (see above).\n");
    return 1;
  }
  return 0;
}
