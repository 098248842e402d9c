// The display in web mode, with one page connected over a real socket on
// 127.0.0.1: the bytes a frame sends to the page (an unchanged screen, the
// grocery game in play, a full screen whose every cell changes) and the time
// from a page's input message arriving to the changed cells leaving, with
// passes every 33 ms as the game loop runs them. Checks: an unchanged screen
// sends nothing; a page's move is on its way out within the pass that reads
// it, and on average within one frame of arriving.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include <zephel/core/Config.h>
#include <zephel/core/GameManager.h>
#include <zephel/core/LogManager.h>
#include <zephel/graphics/DisplayManager.h>
#include <zephel/input/InputManager.h>
#include <zephel/world/WorldManager.h>
#include "graphics/WebDisplay.h"

#include "BenchChecks.h"
#include "PlayScreen.h"
#include "WebClient.h"

namespace {

using zp_bench::startPlayScreen;
using Clock = std::chrono::steady_clock;

zp_test::WebClient page;

// Starts the web display on a free port and connects the page; false (and
// the run skipped) when either fails.
bool startWeb(benchmark::State& state) {
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  if (display.isStarted()) return true;
  zp::Config::getInstance().loadConfig("display:web,web_port:0,");
  if (display.startUp() != 0 || zp::InputManager::getInstance().startUp() != 0) {
    state.SkipWithError("the web display did not start");
    return false;
  }
  auto* p_web = dynamic_cast<zp::WebDisplay*>(display.getBackend());
  if (p_web == nullptr || !page.openSocket(p_web->getServer().getPort())) {
    state.SkipWithError("no page connected");
    return false;
  }
  for (int i = 0; i < 500 && page.messages.size() < 2; i++) {
    display.presentFrame();
    page.pump();
    usleep(1000);
  }
  if (page.messages.size() < 2) {
    state.SkipWithError("the page got no first frame");
    return false;
  }
  return true;
}

// Shows the frame (timed), then lets the page read what was sent (not
// timed); the bytes it got.
size_t presentAndRead(benchmark::State& state) {
  zp::DisplayManager::getInstance().presentFrame();
  state.PauseTiming();
  const uint64_t before = page.bytes_received;
  // What one present sends is on its way when it returns; the kernel hands
  // it over at once on the loopback.
  page.pump();
  const size_t bytes = static_cast<size_t>(page.bytes_received - before);
  state.ResumeTiming();
  return bytes;
}

void report(benchmark::State& state, size_t bytes) {
  state.counters["bytes_per_frame"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

void BM_UnchangedFrame(benchmark::State& state) {
  if (!startWeb(state) || !startPlayScreen(state)) return;
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  zp::WorldManager::getInstance().draw();
  display.presentFrame();
  usleep(20000);
  page.pump();
  size_t bytes = 0;
  for (auto _ : state) {
    zp::WorldManager::getInstance().draw();
    bytes += presentAndRead(state);
  }
  if (bytes != 0) zp_bench::checkFailed("an unchanged screen sent %zu bytes", bytes);
  report(state, bytes);
}
BENCHMARK(BM_UnchangedFrame)->Unit(benchmark::kMicrosecond);

void BM_TypicalPlayFrame(benchmark::State& state) {
  if (!startWeb(state) || !startPlayScreen(state)) return;
  size_t bytes = 0;
  int step_count = 31;
  for (auto _ : state) {
    zp_bench::playStep(step_count++);
    bytes += presentAndRead(state);
  }
  report(state, bytes);
}
// 400 frames are 13 seconds of play: within the first order's time.
BENCHMARK(BM_TypicalPlayFrame)->Unit(benchmark::kMicrosecond)->Iterations(400);

void BM_FullScreenAllChanged(benchmark::State& state) {
  if (!startWeb(state)) return;
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  size_t bytes = 0;
  int frame = 0;
  for (auto _ : state) {
    // Every cell another character and colours than the frame before.
    for (int y = 0; y < 24; y++)
      for (int x = 0; x < 80; x++)
        display.drawCharacter(zp::Vector(static_cast<float>(x), static_cast<float>(y)),
                              static_cast<char32_t>(U'A' + (x + y + frame) % 26),
                              zp::Rgba(static_cast<unsigned char>(x * 3), static_cast<unsigned char>(frame), 200),
                              zp::Rgba(10, static_cast<unsigned char>(y * 10), static_cast<unsigned char>(frame)));
    frame++;
    bytes += presentAndRead(state);
  }
  report(state, bytes);
}
BENCHMARK(BM_FullScreenAllChanged)->Unit(benchmark::kMicrosecond);

// Whether a frame message sets the cell at index to ch.
bool frameSets(const std::string& frame, size_t index, char32_t ch) {
  const auto byte = [&](size_t i) { return static_cast<size_t>(static_cast<unsigned char>(frame[i])); };
  if (frame.size() < 8 || frame[0] != 1) return false;
  size_t at = 8;
  while (at + 6 <= frame.size()) {
    const size_t first = byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16 | byte(at + 3) << 24;
    const size_t count = byte(at + 4) | byte(at + 5) << 8;
    at += 6;
    if (index >= first && index < first + count) {
      const size_t cell = at + (index - first) * 10;
      return cell + 3 <= frame.size() &&
             static_cast<char32_t>(byte(cell) | byte(cell + 1) << 8 | byte(cell + 2) << 16) == ch;
    }
    at += count * 10;
  }
  return false;
}

// The input-to-output time: a page moves the pointer at a random moment of
// the frame; passes run every 33 ms (input, the world, the frame shown, then
// sleep to the next frame, as the game loop does); the time runs from the
// message arriving to the frame that draws the marker at the new place
// leaving the server. Manual time: the figure is the mean of that time.
void BM_InputToOutput(benchmark::State& state) {
  if (!startWeb(state) || !startPlayScreen(state)) return;
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  zp::InputManager& input = zp::InputManager::getInstance();
  constexpr auto FRAME = std::chrono::milliseconds(33);
  std::mt19937 random(17);
  std::vector<double> total_ms;
  std::vector<double> pass_ms;
  Clock::time_point next = Clock::now() + FRAME;
  int sample = 0;
  for (auto _ : state) {
    const int x = 5 + sample % 60;
    const int y = 3 + sample % 15;
    sample++;
    // The message arrives somewhere in the sleep before the next pass.
    std::this_thread::sleep_until(next - FRAME + std::chrono::microseconds(random() % 30000));
    const Clock::time_point sent = Clock::now();
    page.send("mm " + std::to_string(x) + ".5 " + std::to_string(y) + ".5");
    page.messages.clear();
    bool seen = false;
    for (int passes = 0; passes < 5 && !seen; passes++) {
      std::this_thread::sleep_until(next);
      next += FRAME;
      const Clock::time_point read = Clock::now();
      input.getInput();
      zp::WorldManager::getInstance().update();
      zp::WorldManager::getInstance().draw();
      // The marker the pointer's cell shows, as a game's cursor does.
      display.drawCharacter(zp::Vector(static_cast<float>(x), static_cast<float>(y)), U'@', zp::Rgba(255, 255, 0));
      display.presentFrame();
      const Clock::time_point left = Clock::now();
      page.pump();
      for (const auto& message : page.messages)
        seen = seen || (message.opcode == 2 && frameSets(message.payload, static_cast<size_t>(y * 80 + x), U'@'));
      if (seen) {
        total_ms.push_back(std::chrono::duration<double, std::milli>(left - sent).count());
        pass_ms.push_back(std::chrono::duration<double, std::milli>(left - read).count());
        state.SetIterationTime(std::chrono::duration<double>(left - sent).count());
      }
    }
    if (!seen) {
      state.SkipWithError("a move never showed");
      return;
    }
  }
  std::sort(total_ms.begin(), total_ms.end());
  std::sort(pass_ms.begin(), pass_ms.end());
  double mean = 0;
  for (double t : total_ms) mean += t;
  mean /= static_cast<double>(total_ms.size());
  std::printf("input to output at a 33 ms frame, %zu moves: mean %.2f ms, median %.2f ms, longest %.2f ms; "
              "of which the pass that reads the move: median %.2f ms, longest %.2f ms\n",
              total_ms.size(), mean, total_ms[total_ms.size() / 2], total_ms.back(), pass_ms[pass_ms.size() / 2],
              pass_ms.back());
  if (mean > 33.0) zp_bench::checkFailed("input to output took %.2f ms on average, over one 33 ms frame", mean);
  if (pass_ms.back() > 33.0)
    zp_bench::checkFailed("the pass that read a move took %.2f ms to send it, over one frame", pass_ms.back());
  state.counters["mean_ms"] = mean;
  state.counters["longest_ms"] = total_ms.back();
}
BENCHMARK(BM_InputToOutput)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace

int main(int argc, char** argv) {
  // The log goes to a scratch file, not into the run directory.
  setenv("ZEPHEL_LOG", "/tmp/zp-bench-web.log", 0);
  zp::LogManager::getInstance().startUp();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  zp_bench::Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
  return zp_bench::checks_failed ? 1 : 0;
}
