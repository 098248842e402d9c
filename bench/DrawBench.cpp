// The cost of drawing one frame of characters through the display: a full
// 80 x 24 screen, and a screen of about 900 non-blank cells (sprites with
// transparent surroundings), each followed by presentFrame. Runs on the X display
// named by DISPLAY (Xvfb under `make bench`). Drawing is software GL, so the CPU
// column (which includes the GL driver's threads) is the figure to compare when
// the machine is shared; the real-time column also counts waiting for a core.
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include "Config.h"
#include "DisplayManager.h"
#include "LogManager.h"

namespace {

bool startDisplay(benchmark::State& state) {
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  if (display.isStarted()) {
    return true;
  }
  zp::Config::getInstance().loadConfig(std::string("headless:false,font_file:") + ZP_RUN_DIR +
                                       "/zp-font.ttf,");
  if (display.startUp() != 0) {
    state.SkipWithError("the display did not start (is there an X display?)");
    return false;
  }
  return true;
}

const zp::Color colors[] = {zp::RED, zp::GREEN, zp::YELLOW, zp::BLUE,
                            zp::MAGENTA, zp::CYAN, zp::WHITE};

// Every cell of the 80 x 24 screen.
void BM_FullScreen(benchmark::State& state) {
  if (!startDisplay(state)) return;
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  const int columns = display.getColumns();
  const int rows = display.getRows();
  for (auto _ : state) {
    for (int y = 0; y < rows; y++) {
      for (int x = 0; x < columns; x++) {
        display.drawCharacter(zp::Vector(static_cast<float>(x), static_cast<float>(y)),
                              static_cast<char>('!' + (x + y) % 90), colors[(x + y) % 7]);
      }
    }
    display.presentFrame();
  }
  state.counters["cells"] = columns * rows;
  state.SetItemsProcessed(state.iterations() * columns * rows);
}
BENCHMARK(BM_FullScreen)->Unit(benchmark::kMillisecond);

// 900 of the 1920 cells, laid out as 36 sprites of 5 x 5 in three rows of twelve.
void BM_NineHundredCells(benchmark::State& state) {
  if (!startDisplay(state)) return;
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  for (auto _ : state) {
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
    display.presentFrame();
  }
  state.counters["cells"] = 900;
  state.SetItemsProcessed(state.iterations() * 900);
}
BENCHMARK(BM_NineHundredCells)->Unit(benchmark::kMillisecond);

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
  zp::DisplayManager::getInstance().shutDown();
  zp::LogManager::getInstance().shutDown();
  return 0;
}
