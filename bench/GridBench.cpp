// Field of view and Dijkstra maps on maps of 30 % walls (seeded).
//
// Field of view: time per view at radius 8 and unlimited, on 80 x 50 and on
// 256 x 256 maps, from the same 64 viewers whose views are the same on both
// (the 80 x 50 map is the top-left corner of the 256 x 256 one; cells seen
// per view are printed for both), and a plain ray-casting view of ours (a
// line to every cell of the square's border, each stopping at its first
// wall) on the same maps, as a reference. Goal: a view on 256 x 256 costs at
// most 1.5 times the same view on 80 x 50: a view costs the cells it
// reaches, not the map.
//
// Dijkstra map: one goal in the corner of the path benchmark's 256 x 256 map,
// the whole map computed, against the path benchmark's baseline (a plain
// Dijkstra over a table with a general-purpose heap, which also reaches every
// cell). Goal: at most 0.7 times the baseline. Then 100 monsters stepping
// downhill on the finished map: microseconds per monster per step.
//
// Goals are judged on CPU time, the machine being shared. Checks that make
// the program exit with status 1: a goal not met, a run that ends with an
// error, views that differ between the two maps at radius 8, and a map whose
// distance to the far corner is not the baseline's optimum.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <zephel/grid/BitGrid.h>
#include <zephel/grid/DijkstraMap.h>
#include <zephel/grid/FieldOfView.h>

#include "BenchChecks.h"
#include "TableDijkstra.h"

namespace {

using zp_bench::checkFailed;
using zp_bench::checks_failed;
using zp_bench::Collector;

constexpr int SMALL_W = 80;
constexpr int SMALL_H = 50;
constexpr int LARGE = 256;
constexpr int VIEWERS = 64;

// The 256 x 256 map of 30 % walls, and its top-left 80 x 50 corner.
zp::BitGrid viewMap(int width, int height) {
  std::mt19937 rng(8675309u);
  std::bernoulli_distribution wall(0.3);
  zp::BitGrid grid;
  grid.resize(width, height);
  for (int y = 0; y < LARGE; y++)
    for (int x = 0; x < LARGE; x++) {
      const bool is_wall = wall(rng);
      if (x < width && y < height) grid.set(x, y, is_wall);
    }
  return grid;
}

// Clear cells well inside the small map: a view of radius 8 from them stays
// on it.
std::vector<zp::GridCell> viewers(const zp::BitGrid& grid) {
  std::mt19937 rng(12345u);
  std::vector<zp::GridCell> cells;
  while (cells.size() < VIEWERS) {
    const int x = 20 + static_cast<int>(rng() % 40);
    const int y = 12 + static_cast<int>(rng() % 26);
    if (!grid.get(x, y)) cells.push_back({x, y});
  }
  return cells;
}

// Cells seen per view, by map size and radius, and the views at radius 8.
std::vector<std::vector<zp::GridCell>> views_small_8;
std::vector<std::vector<zp::GridCell>> views_large_8;
double seen_per_view[2][2] = {{0, 0}, {0, 0}};

void BM_FieldOfView(benchmark::State& state) {
  const bool large = state.range(0) != 0;
  const int radius = state.range(1) == 0 ? zp::FieldOfView::UNLIMITED : static_cast<int>(state.range(1));
  const zp::BitGrid grid = large ? viewMap(LARGE, LARGE) : viewMap(SMALL_W, SMALL_H);
  const std::vector<zp::GridCell> from = viewers(grid);
  zp::FieldOfView view;
  size_t next = 0;
  long long seen = 0;
  long long calls = 0;
  for (auto _ : state) {
    const zp::GridCell& viewer = from[next];
    next = (next + 1) % from.size();
    if (view.compute(grid, viewer.x, viewer.y, radius) != 0) {
      state.SkipWithError("the view was refused");
      return;
    }
    seen += static_cast<long long>(view.getVisibleCells().size());
    calls++;
  }
  seen_per_view[large][radius == 8] = static_cast<double>(seen) / static_cast<double>(calls);
  state.counters["seen"] = seen_per_view[large][radius == 8];
  if (radius == 8) {
    auto& views = large ? views_large_8 : views_small_8;
    views.clear();
    for (const zp::GridCell& viewer : from) {
      view.compute(grid, viewer.x, viewer.y, radius);
      views.push_back(view.getVisibleCells());
    }
  }
}
BENCHMARK(BM_FieldOfView)
    ->ArgNames({"large", "radius"})
    ->Args({0, 8})
    ->Args({1, 8})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kNanosecond);

// The reference: a straight line (stepping along the longer axis, the other
// rounded) from the viewer to every cell of the border of the square of the
// radius (or of the map, unlimited), each marking the cells it passes until
// it meets a wall (which it marks) or leaves the radius or the map. Marks by
// generation, as ours.
class RayCast {
 public:
  void compute(const zp::BitGrid& grid, int x, int y, int radius) {
    const int width = grid.getWidth();
    const int height = grid.getHeight();
    if (marks.size() != static_cast<size_t>(width) * height) marks.assign(static_cast<size_t>(width) * height, 0);
    generation++;
    count = 0;
    const long long r2 = static_cast<long long>(radius) * radius;
    const int left = radius == zp::FieldOfView::UNLIMITED ? 0 : std::max(0, x - radius);
    const int right = radius == zp::FieldOfView::UNLIMITED ? width - 1 : std::min(width - 1, x + radius);
    const int top = radius == zp::FieldOfView::UNLIMITED ? 0 : std::max(0, y - radius);
    const int bottom = radius == zp::FieldOfView::UNLIMITED ? height - 1 : std::min(height - 1, y + radius);
    auto cast = [&](int tx, int ty) {
      const int dx = tx - x;
      const int dy = ty - y;
      const int n = std::max(std::abs(dx), std::abs(dy));
      for (int i = 0; i <= n; i++) {
        const int cx = x + (n ? static_cast<int>(std::lround(static_cast<double>(dx) * i / n)) : 0);
        const int cy = y + (n ? static_cast<int>(std::lround(static_cast<double>(dy) * i / n)) : 0);
        const long long ox = cx - x;
        const long long oy = cy - y;
        if (ox * ox + oy * oy > r2) return;
        uint32_t& mark = marks[static_cast<size_t>(cy) * width + cx];
        if (mark != generation) {
          mark = generation;
          count++;
        }
        if (i > 0 && grid.get(cx, cy)) return;
      }
    };
    for (int tx = left; tx <= right; tx++) {
      cast(tx, top);
      cast(tx, bottom);
    }
    for (int ty = top + 1; ty < bottom; ty++) {
      cast(left, ty);
      cast(right, ty);
    }
  }
  int count = 0;

 private:
  std::vector<uint32_t> marks;
  uint32_t generation = 0;
};

void BM_RayCast(benchmark::State& state) {
  const bool large = state.range(0) != 0;
  const int radius = state.range(1) == 0 ? zp::FieldOfView::UNLIMITED : static_cast<int>(state.range(1));
  const zp::BitGrid grid = large ? viewMap(LARGE, LARGE) : viewMap(SMALL_W, SMALL_H);
  const std::vector<zp::GridCell> from = viewers(grid);
  RayCast rays;
  size_t next = 0;
  long long seen = 0;
  long long calls = 0;
  for (auto _ : state) {
    const zp::GridCell& viewer = from[next];
    next = (next + 1) % from.size();
    rays.compute(grid, viewer.x, viewer.y, radius);
    seen += rays.count;
    calls++;
  }
  state.counters["seen"] = static_cast<double>(seen) / static_cast<double>(calls);
}
BENCHMARK(BM_RayCast)
    ->ArgNames({"large", "radius"})
    ->Args({0, 8})
    ->Args({1, 8})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kNanosecond);

// The path benchmark's 256 x 256 map with a Dijkstra map from its top-left
// corner: what the baseline computes.
zp::DijkstraMap cornerMap() {
  const std::vector<bool> map = zp_bench::makeMap(LARGE);
  zp::BitGrid grid;
  grid.resize(LARGE, LARGE);
  for (int i = 0; i < LARGE * LARGE; i++) grid.set(i % LARGE, i / LARGE, map[i]);
  zp::DijkstraMap dijkstra;
  dijkstra.setCosts(grid);
  dijkstra.addGoal(0, 0);
  return dijkstra;
}

double far_corner = NAN;

void BM_DijkstraMap(benchmark::State& state) {
  zp::DijkstraMap dijkstra = cornerMap();
  for (auto _ : state) {
    if (dijkstra.compute() != 0) {
      state.SkipWithError("the map was not computed");
      return;
    }
    benchmark::DoNotOptimize(dijkstra.getDistance(LARGE - 1, LARGE - 1));
  }
  far_corner = dijkstra.getDistance(LARGE - 1, LARGE - 1);
  state.counters["far_corner"] = far_corner;
}
BENCHMARK(BM_DijkstraMap)->Unit(benchmark::kMillisecond);

void BM_TableDijkstra(benchmark::State& state) {
  const std::vector<bool> map = zp_bench::makeMap(LARGE);
  double cost = 0;
  for (auto _ : state) {
    cost = zp_bench::optimalCost(map, LARGE);
    benchmark::DoNotOptimize(cost);
  }
  state.counters["route_cost"] = cost;
}
BENCHMARK(BM_TableDijkstra)->Unit(benchmark::kMillisecond);

// A hundred monsters on reached cells far from the goal, each taking its
// step downhill every iteration (back to its first cell once at the goal).
void BM_MonstersStepDownhill(benchmark::State& state) {
  zp::DijkstraMap dijkstra = cornerMap();
  dijkstra.compute();
  std::mt19937 rng(2024u);
  std::vector<zp::GridCell> first;
  while (first.size() < 100) {
    const zp::GridCell cell{static_cast<int>(rng() % LARGE), static_cast<int>(rng() % LARGE)};
    const float distance = dijkstra.getDistance(cell.x, cell.y);
    if (distance != zp::DijkstraMap::UNREACHED && distance > 100) first.push_back(cell);
  }
  std::vector<zp::GridCell> at = first;
  for (auto _ : state) {
    for (size_t m = 0; m < at.size(); m++) {
      zp::GridCell next;
      if (dijkstra.nextStep(at[m].x, at[m].y, next))
        at[m] = next;
      else
        at[m] = first[m];
    }
    benchmark::DoNotOptimize(at.data());
  }
  state.counters["us_per_monster"] = benchmark::Counter(static_cast<double>(state.iterations()) * 100.0,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MonstersStepDownhill)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);

  std::printf("\nField of view, ns per view (wall / CPU); cells seen per view.\n");
  for (int radius : {8, 0}) {
    const std::string r = "/radius:" + std::to_string(radius);
    const auto* small = collector.find("BM_FieldOfView/large:0" + r);
    const auto* large = collector.find("BM_FieldOfView/large:1" + r);
    const auto* rays_small = collector.find("BM_RayCast/large:0" + r);
    const auto* rays_large = collector.find("BM_RayCast/large:1" + r);
    const char* name = radius == 8 ? "radius 8" : "unlimited";
    if (small && large) {
      std::printf("  %-9s  80 x 50 %9.1f / %9.1f (%.1f seen)   256 x 256 %9.1f / %9.1f (%.1f seen)\n", name,
                  small->first, small->second, seen_per_view[0][radius == 8], large->first, large->second,
                  seen_per_view[1][radius == 8]);
      const double ratio = large->second / small->second;
      std::printf("  %-9s  256 x 256 / 80 x 50: %.3f CPU; goal at most 1.5: %s\n", name, ratio,
                  ratio <= 1.5 ? "met" : "NOT MET");
      if (ratio > 1.5) checkFailed("field of view, %s: 256 x 256 costs %.3f times 80 x 50", name, ratio);
    }
    if (small && rays_small && large && rays_large)
      std::printf("  %-9s  against ray casting: %.3f on 80 x 50, %.3f on 256 x 256 (CPU; no goal)\n", name,
                  small->second / rays_small->second, large->second / rays_large->second);
  }
  if (!views_small_8.empty() && views_small_8 != views_large_8)
    checkFailed("field of view, radius 8: the views on 80 x 50 and 256 x 256 differ");

  const auto* ours = collector.find("BM_DijkstraMap");
  const auto* table = collector.find("BM_TableDijkstra");
  std::printf("\nDijkstra map of 256 x 256 from one goal, ms (wall / CPU).\n");
  if (ours && table) {
    std::printf("  ours %.3f / %.3f   table Dijkstra %.3f / %.3f\n", ours->first, ours->second, table->first,
                table->second);
    const double ratio = ours->second / table->second;
    std::printf("  ours / table Dijkstra: %.3f CPU; goal at most 0.7: %s\n", ratio, ratio <= 0.7 ? "met" : "NOT MET");
    if (ratio > 0.7) checkFailed("Dijkstra map: %.3f times the table Dijkstra", ratio);
  }
  const double optimum = zp_bench::optimalCost(zp_bench::makeMap(LARGE), LARGE);
  std::printf("  far corner: %.4f, the table's optimum %.4f\n", far_corner, optimum);
  if (!(std::fabs(far_corner - optimum) < 1e-3 * optimum))
    checkFailed("Dijkstra map: the far corner is %.4f away, the optimum %.4f", far_corner, optimum);
  const auto* monsters = collector.find("BM_MonstersStepDownhill");
  if (monsters) std::printf("  100 monsters stepping downhill: %.3f us per monster (CPU)\n", monsters->second / 100.0);

  benchmark::Shutdown();
  if (checks_failed) {
    std::printf("\nGrid benchmark: a check failed (see above).\n");
    return 1;
  }
  return 0;
}
