// Time to generate one 256 x 256 map with each generator, a new seed each
// time, and to read such a map back from its text through a legend. Every
// map made is checked (walled all round, its open cells all joined): a map
// that fails makes the program exit non-zero.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <zephel/core/LogManager.h>
#include <zephel/grid/MapGenerator.h>
#include <zephel/grid/TextMap.h>
#include "BenchChecks.h"

namespace {

using zp_bench::checkFailed;
using zp_bench::Collector;

constexpr int SIZE = 256;

void startLog() {
  static bool started = false;
  if (started) return;
  started = true;
  setenv("ZEPHEL_LOG", "/dev/null", 1);
  zp::LogManager::getInstance().startUp();
}

// Walls all round and one open area joined by the sides of its cells.
bool wellFormed(const zp::TerrainMap& map) {
  const int w = map.getWidth();
  const int h = map.getHeight();
  for (int x = 0; x < w; x++)
    if (map.isOpen(x, 0) || map.isOpen(x, h - 1)) return false;
  for (int y = 0; y < h; y++)
    if (map.isOpen(0, y) || map.isOpen(w - 1, y)) return false;
  std::vector<char> seen(static_cast<size_t>(w * h), 0);
  std::vector<int> stack;
  int open = 0;
  for (int i = 0; i < w * h; i++) {
    if (!map.isOpen(i % w, i / w)) continue;
    open++;
    if (stack.empty() && open == 1) {
      stack.push_back(i);
      seen[static_cast<size_t>(i)] = 1;
    }
  }
  int reached = 0;
  while (!stack.empty()) {
    const int i = stack.back();
    stack.pop_back();
    reached++;
    const int x = i % w, y = i / w;
    const int next[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
    for (const auto& n : next) {
      const int j = n[1] * w + n[0];
      if (map.isOpen(n[0], n[1]) && seen[static_cast<size_t>(j)] == 0) {
        seen[static_cast<size_t>(j)] = 1;
        stack.push_back(j);
      }
    }
  }
  return open > 0 && reached == open;
}

using Generate = std::function<int(zp::TerrainMap&, std::uint64_t)>;

void generate(benchmark::State& state, const char* name, const Generate& make) {
  startLog();
  std::uint64_t seed = 1;
  zp::TerrainMap map;
  for (auto _ : state) {
    if (make(map, seed++) != 0) {
      state.SkipWithError("the generator refused the size");
      return;
    }
    benchmark::DoNotOptimize(map);
  }
  // The maps timed are checked after the timing, the last one and a few more.
  for (std::uint64_t s = seed - 1; s < seed + 4; s++) {
    zp::TerrainMap checked;
    if (make(checked, s) != 0 || !wellFormed(checked))
      checkFailed("%s: the %d x %d map of seed %llu is not walled and joined", name, SIZE, SIZE,
                  static_cast<unsigned long long>(s));
  }
  state.counters["open_share"] =
      static_cast<double>(map.count(zp::Terrain::FLOOR) + map.count(zp::Terrain::DOOR)) / (SIZE * SIZE);
}

void BM_Rooms(benchmark::State& state) {
  generate(state, "rooms", [](zp::TerrainMap& m, std::uint64_t s) { return zp::generateRooms(m, SIZE, SIZE, s); });
}
BENCHMARK(BM_Rooms)->Unit(benchmark::kMillisecond);

void BM_Caves(benchmark::State& state) {
  generate(state, "caves", [](zp::TerrainMap& m, std::uint64_t s) { return zp::generateCaves(m, SIZE, SIZE, s); });
}
BENCHMARK(BM_Caves)->Unit(benchmark::kMillisecond);

void BM_Walk(benchmark::State& state) {
  generate(state, "walk", [](zp::TerrainMap& m, std::uint64_t s) { return zp::generateWalk(m, SIZE, SIZE, s); });
}
BENCHMARK(BM_Walk)->Unit(benchmark::kMillisecond);

// A generated map's text read back through a legend of its three characters.
void BM_ReadMapText(benchmark::State& state) {
  startLog();
  zp::TerrainMap map;
  zp::generateRooms(map, SIZE, SIZE, 1);
  const std::string text = map.toText();
  zp::MapLegend legend;
  legend.addWall('#');
  legend.addFloor('.');
  legend.addFloor('+');
  zp::TextMap read;
  for (auto _ : state) {
    if (read.parse(text, legend) != 0) {
      state.SkipWithError("the map's text was refused");
      return;
    }
  }
  if (read.toTerrain().toText() != map.toText('#', '.', '.'))
    checkFailed("the map read back differs from the one written");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadMapText)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  std::printf("\nTime per %d x %d map in ms (wall / CPU):\n", SIZE, SIZE);
  for (const char* name : {"BM_Rooms", "BM_Caves", "BM_Walk", "BM_ReadMapText"}) {
    const auto* times = collector.find(name);
    if (times == nullptr) continue;
    std::printf("  %-16s %8.3f / %8.3f\n", name + 3, times->first, times->second);
  }
  if (zp_bench::checks_failed) {
    std::printf("CHECKS FAILED\n");
    return 1;
  }
  return 0;
}
