// Time of one path search across a map with 30 % of its cells blocked, start
// in one corner and goal in the other, with the blocked cells found through the
// scene graph's spatial index (indexed:1) and by scanning every solid object
// (indexed:0), against a plain Dijkstra search over a table of blocked cells
// on the same map and moves (the optimum it finds checks the route). Prints the
// times, their ratios and the cost of the route (straight step 1, diagonal
// step the square root of 2).
#include <benchmark/benchmark.h>

#include <climits>
#include <cmath>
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

namespace {

using Route = std::vector<std::pair<int, int>>;

bool blockedAt(const std::vector<bool>& map, int size, int x, int y) { return map[static_cast<size_t>(y) * size + x]; }

// Cheapest route cost from corner to corner under the engine's moves (8
// neighbours, straight step 1, diagonal the square root of 2, no diagonal
// between two blocked cells); infinite when there is none.
double optimalCost(const std::vector<bool>& map, int size) {
  std::vector<double> cost(map.size(), INFINITY);
  using Entry = std::pair<double, int>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
  cost[0] = 0;
  queue.push({0, 0});
  while (!queue.empty()) {
    auto [c, i] = queue.top();
    queue.pop();
    if (c > cost[i]) continue;
    int x = i % size;
    int y = i / size;
    for (int dy = -1; dy <= 1; dy++) {
      for (int dx = -1; dx <= 1; dx++) {
        int nx = x + dx;
        int ny = y + dy;
        if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= size || ny >= size) continue;
        if (blockedAt(map, size, nx, ny)) continue;
        if (dx && dy && blockedAt(map, size, nx, y) && blockedAt(map, size, x, ny)) continue;
        double next = c + ((dx && dy) ? std::sqrt(2.0) : 1.0);
        if (next < cost[ny * size + nx]) {
          cost[ny * size + nx] = next;
          queue.push({next, ny * size + nx});
        }
      }
    }
  }
  return cost.back();
}

// The same blocked cells for every run: 30 % of the map, the two corners kept
// free, from the first seed (counting up from a fixed one) whose map has a
// route between the corners.
std::vector<bool> makeMap(int size) {
  for (unsigned seed = 20261216u;; seed++) {
    std::mt19937 rng(seed);
    std::bernoulli_distribution blocked(0.3);
    std::vector<bool> map(static_cast<size_t>(size) * size);
    for (size_t i = 0; i < map.size(); i++) map[i] = blocked(rng);
    map.front() = false;
    map.back() = false;
    if (std::isfinite(optimalCost(map, size))) return map;
  }
}

double routeCost(const Route& route) {
  double cost = 0;
  for (size_t i = 1; i < route.size(); i++) {
    int dx = std::abs(route[i].first - route[i - 1].first);
    int dy = std::abs(route[i].second - route[i - 1].second);
    cost += (dx && dy) ? std::sqrt(2.0) : 1.0;
  }
  return cost;
}

std::map<int, double> zephel_cost;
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
  }
};

ZephelWorld zephel_world;

void BM_ZephelSearch(benchmark::State& state) {
  int size = static_cast<int>(state.range(0));
  zephel_world.build(size);
  if (!chooseIndex(state)) return;
  zp::Object* seeker = zephel_world.seeker;
  zp::Vector goal(static_cast<float>(size - 1), static_cast<float>(size - 1));
  for (auto _ : state) {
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
  zephel_cost[size] = routeCost(route);
  zephel_route[{size, static_cast<int>(state.range(1))}] = route;
  state.counters["route_cost"] = zephel_cost[size];
  state.counters["route_nodes"] = static_cast<double>(route.size());
}
BENCHMARK(BM_ZephelSearch)
    ->ArgNames({"size", "indexed"})
    ->Args({64, 1})
    ->Args({64, 0})
    ->Args({256, 1})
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

// The scan's search across the large map takes on the order of a minute: one
// run says enough.
BENCHMARK(BM_ZephelSearch)->ArgNames({"size", "indexed"})->Args({256, 0})->Iterations(1)->Unit(benchmark::kMillisecond);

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

// Prints as usual and keeps the wall and CPU time per search of each run.
class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (!run.error_occurred) times[run.benchmark_name()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, std::pair<double, double>> times;

  // The times of the first run whose name starts with the prefix; null if none.
  const std::pair<double, double>* find(const std::string& prefix) const {
    for (const auto& entry : times)
      if (entry.first.compare(0, prefix.size(), prefix) == 0) return &entry.second;
    return nullptr;
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  std::printf("\nTimes per search in ms (wall / CPU); route costs with diagonal steps of sqrt(2).\n");
  for (int size : {64, 256}) {
    std::string arg = "/size:" + std::to_string(size);
    const auto* ours = collector.find("BM_ZephelSearch" + arg + "/indexed:1");
    if (ours == nullptr) continue;
    double optimal = optimalCost(makeMap(size), size);
    std::printf("%d x %d: optimal route cost %.4f\n", size, size, optimal);
    std::printf("  zephel, indexed        %10.3f / %10.3f, route cost %.4f (%s)\n", ours->first, ours->second,
                zephel_cost[size], std::fabs(zephel_cost[size] - optimal) < 1e-3 ? "optimal" : "NOT OPTIMAL");
    const auto* scan = collector.find("BM_ZephelSearch" + arg + "/indexed:0");
    if (scan != nullptr)
      std::printf("  zephel, scan           %10.3f / %10.3f, %s route; ratio indexed / scan %.4f wall, %.4f CPU\n",
                  scan->first, scan->second,
                  zephel_route[{size, 0}] == zephel_route[{size, 1}] ? "same" : "A DIFFERENT",
                  ours->first / scan->first, ours->second / scan->second);
    const auto* table = collector.find("BM_TableDijkstra/" + std::to_string(size));
    if (table != nullptr)
      std::printf("  table Dijkstra         %10.3f / %10.3f; ratio indexed / table %.1f wall, %.1f CPU\n", table->first,
                  table->second, ours->first / table->first, ours->second / table->second);
  }
  benchmark::Shutdown();
  return 0;
}
