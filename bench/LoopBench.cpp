// Pacing of the game loop: 300 passes at a frame time of 33 ms with light work
// in each, headless. Prints, each beside its goal, how far a pass's period
// (from one step event to the next) is from the frame time, at the median and
// at the 99th percentile, and how long the 300 passes took in all, which shows
// whether every timer of a game keeps time. The machine's load is printed with
// them, since other work on it delays the loop's wake-ups.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <zephel/core/Clock.h>
#include <zephel/core/GameManager.h>
#include <zephel/events/EventStep.h>
#include "platform/platform.h"
#include <zephel/world/Object.h>

namespace {

constexpr int PASSES = 300;
constexpr int FRAME_TIME_MS = 33;

// The goals: the median and the 99th percentile of the deviation, in ms, and
// the allowed error of the whole run's length, as a fraction.
constexpr double MEDIAN_GOAL_MS = 0.2;
constexpr double P99_GOAL_MS = 1.5;
constexpr double TOTAL_TOLERANCE = 0.001;

// Notes the time of every step event and does a little work, as a game would.
class Pacer : public zp::Object {
 public:
  explicit Pacer(std::vector<int>* p_stamps) : p_stamps(p_stamps) { registerInterest(zp::STEP_EVENT); }
  int eventHandler(const zp::Event* p_e) override {
    if (p_e->getType() != zp::STEP_EVENT) return 0;
    p_stamps->push_back(clock.split());
    double sum = 0;
    for (int i = 1; i < 20000; i++) sum += std::sqrt(static_cast<double>(i));
    benchmark::DoNotOptimize(sum);
    // One stamp more than passes: the last one closes the last period.
    if (static_cast<int>(p_stamps->size()) > PASSES) zp::GameManager::getInstance().setGameOver(true);
    return 1;
  }

 private:
  std::vector<int>* p_stamps;
  zp::Clock clock;
};

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  size_t i = static_cast<size_t>(std::ceil(p * static_cast<double>(values.size()))) - 1;
  return values[std::min(i, values.size() - 1)];
}

// The load average over the last minute, or -1 when it cannot be read.
double loadAverage() {
  std::ifstream in("/proc/loadavg");
  double load = -1;
  in >> load;
  return load;
}

const char* verdict(bool met) { return met ? "met" : "not met"; }

void BM_LoopPacing(benchmark::State& state) {
  std::string dir = "/tmp/zp-loop-bench";
  std::system(("mkdir -p " + dir).c_str());
  std::ofstream(dir + "/zp-config.txt") << "headless:true,\nframe_time:" << FRAME_TIME_MS << ",\n";
  setenv("ZEPHEL_CONFIG", (dir + "/zp-config.txt").c_str(), 1);
  setenv("ZEPHEL_LOG", (dir + "/zephel.log").c_str(), 1);

  zp::GameManager& game_manager = zp::GameManager::getInstance();
  if (game_manager.startUp() != 0) {
    state.SkipWithError("the engine did not start");
    return;
  }
  const double load_before = loadAverage();
  std::vector<int> stamps;
  for (auto _ : state) {
    stamps.clear();
    new Pacer(&stamps);
    game_manager.run();
  }
  game_manager.shutDown();
  const double load_after = loadAverage();
  if (static_cast<int>(stamps.size()) != PASSES + 1) {
    state.SkipWithError("the loop did not run its passes");
    return;
  }

  std::vector<double> deviations;
  for (size_t i = 1; i < stamps.size(); i++)
    deviations.push_back(std::fabs((stamps[i] - stamps[i - 1]) / 1000.0 - FRAME_TIME_MS));
  const double median = percentile(deviations, 0.5);
  const double p99 = percentile(deviations, 0.99);
  const double total_s = (stamps.back() - stamps.front()) / 1e6;
  const double goal_s = PASSES * FRAME_TIME_MS / 1000.0;
  const double error = std::fabs(total_s - goal_s) / goal_s;
  state.counters["median_dev_ms"] = median;
  state.counters["p99_dev_ms"] = p99;
  state.counters["total_s"] = total_s;
  std::printf("Loop pacing, %d passes at %d ms (load average %.2f before, %.2f after, %u cores):\n", PASSES,
              FRAME_TIME_MS, load_before, load_after, std::thread::hardware_concurrency());
  std::printf("  median deviation of a period  %7.3f ms   goal at most %.1f ms   %s\n", median, MEDIAN_GOAL_MS,
              verdict(median <= MEDIAN_GOAL_MS));
  // A wake-up delayed by other work lengthens one period and, given back,
  // shortens the next: each such delay counts twice here.
  const long beyond = std::count_if(deviations.begin(), deviations.end(), [](double d) { return d > P99_GOAL_MS; });
  std::printf(
      "  99th percentile deviation     %7.3f ms   goal at most %.1f ms   %s (%ld of %zu beyond it, "
      "largest %.3f ms)\n",
      p99, P99_GOAL_MS, verdict(p99 <= P99_GOAL_MS), beyond, deviations.size(),
      *std::max_element(deviations.begin(), deviations.end()));
  std::printf("  %d passes took                %8.4f s   goal %.3f s within %.1f %% (%.2f %% off)   %s\n", PASSES,
              total_s, goal_s, TOTAL_TOLERANCE * 100, error * 100, verdict(error <= TOTAL_TOLERANCE));
}
BENCHMARK(BM_LoopPacing)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
