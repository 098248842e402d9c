// The cost of drawing one frame of characters through the display, batched (one
// draw call) against the same cells drawn one rectangle and one text at a time:
// a full 80 x 24 screen, a screen of about 900 non-blank cells, and the game's
// play screen built by its own classes from the real sprites; each followed by
// presentFrame. Runs on the X display named by DISPLAY (Xvfb under `make
// bench`). Drawing is software GL, so the CPU column (which includes the GL
// driver's threads) is the figure to compare when the machine is shared; the
// real-time column also counts waiting for a core.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <zephel/core/Config.h>
#include <zephel/core/GameManager.h>
#include <zephel/core/LogManager.h>
#include <zephel/events/EventKeyboard.h>
#include <zephel/events/EventStep.h>
#include <zephel/graphics/CellBatch.h>
#include <zephel/graphics/DisplayManager.h>
#include <zephel/input/InputManager.h>
#include <zephel/resources/ResourceManager.h>
#include <zephel/world/Box.h>
#include <zephel/world/WorldManager.h>
#include "GameStart.h"
#include "PerCellDisplay.h"
#include "assets.h"

namespace {

bool startDisplay(benchmark::State& state) {
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  if (display.isStarted()) {
    return true;
  }
  zp::Config::getInstance().loadConfig(std::string("headless:false,font_file:") + ZP_RUN_DIR + "/zp-font.ttf,");
  if (display.startUp() != 0) {
    state.SkipWithError("the display did not start (is there an X display?)");
    return false;
  }
  return true;
}

const zp::Color colors[] = {zp::RED, zp::GREEN, zp::YELLOW, zp::BLUE, zp::MAGENTA, zp::CYAN, zp::WHITE};

// Draws what the display collected one cell at a time into the window instead,
// then shows the frame: the way every cell was drawn before the batch.
void presentPerCell(zp_test::PerCellDisplay& per_cell, std::vector<zp::CellBatch::Cell>& cells) {
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  cells = display.getCellBatch()->getCells();
  display.getCellBatch()->clear();
  per_cell.drawCells(*display.getWindow(), cells);
  display.presentFrame();
}

// Every cell of the 80 x 24 screen.
void fullScreen() {
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  for (int y = 0; y < display.getRows(); y++) {
    for (int x = 0; x < display.getColumns(); x++) {
      display.drawCharacter(zp::Vector(static_cast<float>(x), static_cast<float>(y)),
                            static_cast<char>('!' + (x + y) % 90), colors[(x + y) % 7]);
    }
  }
}

// 900 of the 1920 cells, laid out as 36 sprites of 5 x 5 in three rows of twelve.
void nineHundredCells() {
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  for (int sprite = 0; sprite < 36; sprite++) {
    const int left = (sprite % 12) * 6 + 4;
    const int top = (sprite / 12) * 8 + 1;
    for (int y = 0; y < 5; y++) {
      for (int x = 0; x < 5; x++) {
        display.drawCharacter(zp::Vector(static_cast<float>(left + x), static_cast<float>(top + y)),
                              static_cast<char>('A' + (x + y) % 26), colors[sprite % 7]);
      }
    }
  }
}

// The game in play: bins, bag, order sheet, heads-up display and cursor, from
// the staged sprites, a second into the first order. Built once.
bool startPlayScreen(benchmark::State& state) {
  static bool built = false;
  if (built) return true;
  zp::WorldManager& world_manager = zp::WorldManager::getInstance();
  if (zp::ResourceManager::getInstance().startUp() != 0 || world_manager.startUp() != 0 || chdir(ZP_RUN_DIR) != 0) {
    state.SkipWithError("the world or the resources did not start");
    return false;
  }
  world_manager.setBoundary(zp::Box(zp::Vector(0, 0), 80, 24));
  world_manager.setView(zp::Box(zp::Vector(0, 0), 80, 24));
  loadGameSprites();
  new GameStart;
  zp::EventKeyboard p_key;
  p_key.setKey(zp::Keyboard::P);
  p_key.setKeyboardAction(zp::Keyboard::KEY_PRESSED);
  zp::InputManager::getInstance().onEvent(&p_key);
  for (int step_count = 1; step_count <= 30; step_count++) {
    zp::EventStep step(step_count);
    zp::GameManager::getInstance().onEvent(&step);
    world_manager.update();
  }
  built = true;
  return true;
}

void playScreen() { zp::WorldManager::getInstance().draw(); }

enum Path { BATCHED, PER_CELL };

void drawFrames(benchmark::State& state, void (*draw)(), Path path) {
  zp_test::PerCellDisplay per_cell;
  if (path == PER_CELL && !per_cell.load()) {
    state.SkipWithError("no font for the per-cell drawing");
    return;
  }
  std::vector<zp::CellBatch::Cell> cells;
  size_t count = 0;
  for (auto _ : state) {
    draw();
    count = zp::DisplayManager::getInstance().getCellBatch()->getCells().size();
    if (path == BATCHED) {
      zp::DisplayManager::getInstance().presentFrame();
    } else {
      presentPerCell(per_cell, cells);
    }
  }
  state.counters["cells"] = static_cast<double>(count);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}

void BM_FullScreen(benchmark::State& state, Path path) {
  if (startDisplay(state)) drawFrames(state, fullScreen, path);
}
BENCHMARK_CAPTURE(BM_FullScreen, batched, BATCHED)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FullScreen, per_cell, PER_CELL)->Unit(benchmark::kMillisecond);

void BM_NineHundredCells(benchmark::State& state, Path path) {
  if (startDisplay(state)) drawFrames(state, nineHundredCells, path);
}
BENCHMARK_CAPTURE(BM_NineHundredCells, batched, BATCHED)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NineHundredCells, per_cell, PER_CELL)->Unit(benchmark::kMillisecond);

void BM_PlayScreen(benchmark::State& state, Path path) {
  if (startDisplay(state) && startPlayScreen(state)) drawFrames(state, playScreen, path);
}
BENCHMARK_CAPTURE(BM_PlayScreen, batched, BATCHED)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlayScreen, per_cell, PER_CELL)->Unit(benchmark::kMillisecond);

// Both paths in turn, in blocks of frames, so that a change in the machine's
// load falls on both alike: the median wall time of a frame on each path, from
// the first character drawn to presentFrame's return, and their ratio. The
// first frame of a block is not counted: it pays for what the other path left
// behind (the driver's memory, the X server still busy with its last frame),
// which a game drawing one way only never pays.
struct Paired {
  const char* what;
  double batched_ms;
  double per_cell_ms;
};
std::vector<Paired> paired_results;

double median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void BM_Paired(benchmark::State& state, void (*draw)(), const char* what, bool play) {
  if (!startDisplay(state) || (play && !startPlayScreen(state))) return;
  zp_test::PerCellDisplay per_cell;
  if (!per_cell.load()) {
    state.SkipWithError("no font for the per-cell drawing");
    return;
  }
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  std::vector<zp::CellBatch::Cell> cells;
  std::vector<double> batched_ms;
  std::vector<double> per_cell_ms;
  using Clock = std::chrono::steady_clock;
  const int block = 10;
  for (auto _ : state) {
    for (int frame = 0; frame < block; frame++) {
      const Clock::time_point start = Clock::now();
      draw();
      display.presentFrame();
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      if (frame > 0) batched_ms.push_back(ms);
    }
    for (int frame = 0; frame < block; frame++) {
      const Clock::time_point start = Clock::now();
      draw();
      presentPerCell(per_cell, cells);
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      if (frame > 0) per_cell_ms.push_back(ms);
    }
  }
  const Paired result = {what, median(batched_ms), median(per_cell_ms)};
  state.counters["batched_ms"] = result.batched_ms;
  state.counters["per_cell_ms"] = result.per_cell_ms;
  state.counters["ratio"] = result.batched_ms / result.per_cell_ms;
  paired_results.push_back(result);
}
BENCHMARK_CAPTURE(BM_Paired, full_screen, fullScreen, "Full 80 x 24 screen", false)
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Paired, play_screen, playScreen, "Play screen", true)
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

// The floor: showing and clearing an empty frame.
void BM_PresentOnly(benchmark::State& state) {
  if (!startDisplay(state)) return;
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  for (auto _ : state) {
    display.presentFrame();
  }
}
BENCHMARK(BM_PresentOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The log goes to a scratch file, not into the run directory.
  setenv("ZEPHEL_LOG", "/tmp/zp-bench-draw.log", 0);
  zp::LogManager::getInstance().startUp();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  for (const Paired& result : paired_results) {
    std::printf("%s: batched %.2f ms, per-cell %.2f ms a frame; batched/per-cell %.2f\n", result.what,
                result.batched_ms, result.per_cell_ms, result.batched_ms / result.per_cell_ms);
  }
  std::printf("Goals: the full screen at most 0.33 of the per-cell cost; the play screen at most 5 ms batched.\n");
  if (zp::WorldManager::getInstance().isStarted()) zp::WorldManager::getInstance().shutDown();
  zp::ResourceManager::getInstance().shutDown();
  zp::DisplayManager::getInstance().shutDown();
  zp::LogManager::getInstance().shutDown();
  return 0;
}
