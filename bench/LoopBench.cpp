// Pacing of the game loop: 300 passes at a frame time of 33 ms with light work
// in each, headless. Prints the median and the 99th percentile of how far each
// pass's period (from one step event to the next) is from the frame time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Clock.h"
#include "EventStep.h"
#include "GameManager.h"
#include "Object.h"
#include "platform.h"

namespace {

constexpr int PASSES = 300;
constexpr int FRAME_TIME_MS = 33;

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
  std::vector<int> stamps;
  for (auto _ : state) {
    stamps.clear();
    new Pacer(&stamps);
    game_manager.run();
  }
  game_manager.shutDown();

  std::vector<double> deviations;
  for (size_t i = 1; i < stamps.size(); i++)
    deviations.push_back(std::fabs((stamps[i] - stamps[i - 1]) / 1000.0 - FRAME_TIME_MS));
  double median = percentile(deviations, 0.5);
  double p99 = percentile(deviations, 0.99);
  state.counters["median_dev_ms"] = median;
  state.counters["p99_dev_ms"] = p99;
  std::printf("Loop pacing over %zu periods at %d ms: median deviation %.3f ms (goal 0.5), p99 %.3f ms (goal 2)\n",
              deviations.size(), FRAME_TIME_MS, median, p99);
}
BENCHMARK(BM_LoopPacing)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
