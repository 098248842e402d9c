// The cost of drawing one frame of characters through the display. The display
// keeps the last frame in an image of the window and draws again only the tiles
// whose cells changed; today's full-batch path (every cell in one draw call on
// the cleared window) and the same cells drawn one rectangle and one text at a
// time are measured beside it. Cases: a full 80 x 24 screen with nothing
// changed, one cell in a hundred changed, every cell changed; a screen of about
// 900 non-blank cells; the game's play screen built by its own classes from the
// real sprites, still and in play (the pointer moving, the clock ticking); each
// frame followed by presentFrame. The last frame is kept where the display
// found it could keep it (the window's back buffer on X without a compositor);
// two cases keep it in a texture, as elsewhere. A screen of Unicode cells in
// 24-bit inks on backgrounds of their own (box drawing, shades, Greek and
// Cyrillic, colour ramps that move every frame) is measured against today's
// full batch of the same screen in ASCII; the cells the display composes in
// memory are checked against the batch's, pixel for pixel. A goal missed or a
// check failed makes the program exit non-zero. Runs on the X display named by DISPLAY (Xvfb
// under `make bench`). Drawing is software GL, so the CPU column (which includes
// the GL driver's threads) is the figure to compare when the machine is shared;
// the real-time column also counts waiting for a core and for the X server.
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
#include <zephel/events/EventMouse.h>
#include <zephel/events/EventStep.h>
#include "graphics/CellBatch.h"
#include "graphics/CellCanvas.h"
#include <zephel/graphics/DisplayManager.h>
#include <zephel/input/InputManager.h>
#include <zephel/resources/ResourceManager.h>
#include <zephel/world/Box.h>
#include <zephel/world/WorldManager.h>
#include "PerCellDisplay.h"

#include "BenchChecks.h"
#include "PlayScreen.h"

namespace {

using zp_bench::checkFailed;
using zp_bench::startPlayScreen;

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
  // Drawing straight into the window: the display hears of it first.
  display.flush();
  per_cell.drawCells(*display.peekWindow(), cells);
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

// The frame counter of the changing screens below.
int frame_number = 0;

// A full screen of which about one cell in a hundred differs from the last
// frame: cell i takes its next character when (frame + i) is a multiple of 100.
void fullScreenOneInAHundred() {
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  const int frame = frame_number++;
  for (int y = 0; y < display.getRows(); y++) {
    for (int x = 0; x < display.getColumns(); x++) {
      const int i = y * display.getColumns() + x;
      const int turns = (frame + i % 100) / 100;
      display.drawCharacter(zp::Vector(static_cast<float>(x), static_cast<float>(y)),
                            static_cast<char>('!' + (x + y + turns) % 90), colors[(x + y) % 7]);
    }
  }
}

// A full screen of which every cell differs from the last frame.
void fullScreenAllNew() {
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  const int frame = frame_number++;
  for (int y = 0; y < display.getRows(); y++) {
    for (int x = 0; x < display.getColumns(); x++) {
      display.drawCharacter(zp::Vector(static_cast<float>(x), static_cast<float>(y)),
                            static_cast<char>('!' + (x + y + frame) % 90), colors[(x + y) % 7]);
    }
  }
}

// The layout of the Unicode screen: a double frame, rows of shades and blocks,
// boxes of single lines, Greek and Cyrillic text; the same code points in the
// same cells every frame.
char32_t unicodeCell(int x, int y) {
  static const std::u32string shades = U"░▒▓█▓▒░ ▀▄▌▐";
  static const std::u32string greek = U"ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ αβγδεζηθικλμνξοπρστυφχψω ";
  static const std::u32string cyrillic = U"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ абвгдежзийклмнопрстуфхцчшщъыьэюя ";
  const int right = 79;
  const int bottom = 23;
  if (y == 0 || y == bottom) return x == 0 ? (y == 0 ? U'╔' : U'╚') : x == right ? (y == 0 ? U'╗' : U'╝') : U'═';
  if (x == 0 || x == right) return U'║';
  if (y % 6 == 1) return shades[static_cast<size_t>(x + y) % shades.size()];
  if (y % 6 == 2 || y % 6 == 5) {
    const int in_box = (x - 1) % 13;
    if (in_box == 0) return y % 6 == 2 ? U'┌' : U'└';
    if (in_box == 12) return y % 6 == 2 ? U'┐' : U'┘';
    return in_box == 6 ? (y % 6 == 2 ? U'┬' : U'┴') : U'─';
  }
  if (y % 6 == 3) return (x - 1) % 13 == 0 || (x - 1) % 13 == 12 ? U'│' : greek[static_cast<size_t>(x) % greek.size()];
  return (x - 1) % 13 == 0 || (x - 1) % 13 == 12 ? U'├' : cyrillic[static_cast<size_t>(x + y) % cyrillic.size()];
}

// A smooth ramp over the screen, moved along by the frame.
zp::Rgba rampColor(int x, int y, int frame, int phase) {
  const auto wave = [](int t) { return static_cast<unsigned char>(t % 512 < 256 ? t % 512 : 511 - t % 512); };
  return zp::Rgba(wave(x * 6 + frame * 5 + phase), wave(y * 11 + frame * 3 + phase * 2), wave((x + y) * 4 + frame * 7),
                  255);
}

// Every cell of the Unicode screen, with ink and background ramps that move
// each frame: every cell differs from the last frame.
void unicodeScreen() {
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  const int frame = frame_number++;
  for (int y = 0; y < display.getRows(); y++) {
    for (int x = 0; x < display.getColumns(); x++) {
      display.drawCharacter(zp::Vector(static_cast<float>(x), static_cast<float>(y)), unicodeCell(x, y),
                            rampColor(x, y, frame, 0), rampColor(x, y, frame, 300));
    }
  }
}

// The same screen, nothing changing.
void unicodeScreenStill() {
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  for (int y = 0; y < display.getRows(); y++) {
    for (int x = 0; x < display.getColumns(); x++) {
      display.drawCharacter(zp::Vector(static_cast<float>(x), static_cast<float>(y)), unicodeCell(x, y),
                            rampColor(x, y, 0, 0), rampColor(x, y, 0, 300));
    }
  }
}

// The Unicode screen with its code points moving a cell along every frame:
// most glyphs are new at their places, which the display leaves to its batch.
void unicodeScreenMoving() {
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  const int frame = frame_number++;
  for (int y = 0; y < display.getRows(); y++) {
    for (int x = 0; x < display.getColumns(); x++) {
      display.drawCharacter(zp::Vector(static_cast<float>(x), static_cast<float>(y)), unicodeCell((x + frame) % 80, y),
                            rampColor(x, y, frame, 0), rampColor(x, y, frame, 300));
    }
  }
}

// The ASCII a screen of the Unicode one's would be drawn in before: lines,
// corners, shades and letters.
char asciiOf(char32_t cell) {
  switch (cell) {
    case U'─': case U'═': return '-';
    case U'│': case U'║': return '|';
    case U'░': return '.';
    case U'▒': return ':';
    case U'▓': return '%';
    case U'█': case U'▀': case U'▄': case U'▌': case U'▐': return '#';
    case U' ': return ' ';
    default: break;
  }
  if (cell >= U'┌' && cell <= U'╬') return '+';
  if (cell >= U'Α' && cell <= U'ω') return static_cast<char>('A' + (cell - U'Α') % 26);
  if (cell >= U'А' && cell <= U'я') return static_cast<char>('a' + (cell - U'А') % 26);
  return '?';
}

// The same layout in ASCII, in named colours on the window's background: what
// the Unicode screen is measured against.
void asciiScreen() {
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  const int frame = frame_number++;
  for (int y = 0; y < display.getRows(); y++) {
    for (int x = 0; x < display.getColumns(); x++) {
      display.drawCharacter(zp::Vector(static_cast<float>(x), static_cast<float>(y)), asciiOf(unicodeCell(x, y)),
                            colors[(x + y + frame) % 7]);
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

void playScreen() { zp::WorldManager::getInstance().draw(); }

// The play screen in play: a game step (the order's clock ticks on the
// heads-up display) and the pointer a cell further along a loop over the
// field, then the world drawn.
void playScreenInPlay() {
  static int step_count = 31;  // after the steps that built the screen
  zp::WorldManager& world_manager = zp::WorldManager::getInstance();
  zp::EventStep step(step_count++);
  zp::GameManager::getInstance().onEvent(&step);
  world_manager.update();
  const int along = frame_number++ % 120;
  const float x = along < 60 ? 10.0f + static_cast<float>(along) : 70.0f - static_cast<float>(along - 60);
  zp::EventMouse mouse;
  mouse.setMouseAction(zp::Mouse::MOVED);
  mouse.setMousePosition(zp::Vector(x, along < 60 ? 8.0f : 12.0f));
  zp::InputManager::getInstance().onEvent(&mouse);
  world_manager.draw();
}

// Today's full-batch path: the window cleared and what the display collected
// drawn into it in one call, then shown, as the display drew every frame before
// it kept the last one. The display's own batch draws it; the cell canvas is
// told that the window no longer holds its image, and pays nothing else.
void presentFullBatch(std::vector<zp::CellBatch::Cell>& cells) {
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  zp::CellBatch& batch = *display.getCellBatch();
  sf::RenderWindow& window = *display.peekWindow();
  cells = batch.getCells();
  batch.clear();
  window.clear(batch.getBackground());
  batch.draw(window, cells.data(), cells.size(), true);
  window.display();
  if (zp::CellCanvas* p_canvas = display.getCellCanvas()) p_canvas->forget();
}

enum Way { KEPT, FULL_BATCH, ONE_BY_ONE };
const char* const way_names[] = {"kept", "full batch", "per-cell"};

void drawFrames(benchmark::State& state, void (*draw)(), Way way) {
  zp_test::PerCellDisplay per_cell;
  if (way == ONE_BY_ONE && !per_cell.load()) {
    state.SkipWithError("no font for the per-cell drawing");
    return;
  }
  std::vector<zp::CellBatch::Cell> cells;
  size_t count = 0;
  for (auto _ : state) {
    draw();
    count = zp::DisplayManager::getInstance().getCellBatch()->getCells().size();
    if (way == KEPT) {
      zp::DisplayManager::getInstance().presentFrame();
    } else if (way == FULL_BATCH) {
      presentFullBatch(cells);
    } else {
      presentPerCell(per_cell, cells);
    }
  }
  state.counters["cells"] = static_cast<double>(count);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}

void BM_FullScreen(benchmark::State& state, Way way) {
  if (startDisplay(state)) drawFrames(state, fullScreen, way);
}
BENCHMARK_CAPTURE(BM_FullScreen, kept, KEPT)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FullScreen, full_batch, FULL_BATCH)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FullScreen, per_cell, ONE_BY_ONE)->Unit(benchmark::kMillisecond);

void BM_NineHundredCells(benchmark::State& state, Way way) {
  if (startDisplay(state)) drawFrames(state, nineHundredCells, way);
}
BENCHMARK_CAPTURE(BM_NineHundredCells, kept, KEPT)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NineHundredCells, full_batch, FULL_BATCH)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NineHundredCells, per_cell, ONE_BY_ONE)->Unit(benchmark::kMillisecond);

void BM_PlayScreen(benchmark::State& state, Way way) {
  if (startDisplay(state) && startPlayScreen(state)) drawFrames(state, playScreen, way);
}
BENCHMARK_CAPTURE(BM_PlayScreen, kept, KEPT)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlayScreen, full_batch, FULL_BATCH)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlayScreen, per_cell, ONE_BY_ONE)->Unit(benchmark::kMillisecond);

// Two paths in turn, in blocks of frames, so that a change in the machine's
// load falls on both alike: the median wall time of a frame on each path, from
// the first character drawn to presentFrame's return, and their ratio. The
// first frame of a block is not counted: it pays for what the other path left
// behind (the driver's memory, the X server still busy with its last frame,
// and for the kept frame a first frame drawn whole), which a game drawing one
// way only never pays.
struct Paired {
  const char* what;
  const char* first_name;
  const char* second_name;
  double first_ms;
  double second_ms;
  double goal;  // the most first/second may be; 0 for none
};
std::vector<Paired> paired_results;

double median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void BM_Paired(benchmark::State& state, void (*draw)(), const char* what, bool play, Way first, Way second, double goal,
               bool in_texture = false, void (*draw_second)() = nullptr) {
  if (!startDisplay(state) || (play && !startPlayScreen(state))) return;
  zp::CellCanvas* p_canvas = zp::DisplayManager::getInstance().getCellCanvas();
  if (p_canvas == nullptr) {
    state.SkipWithError("the display keeps no frame");
    return;
  }
  // The last frame kept in a texture, as where showing a frame does not
  // leave the back buffer as it was; the window's own way back after.
  const bool keep_window = p_canvas->getKeepWindow();
  if (in_texture) p_canvas->setKeepWindow(false);
  zp_test::PerCellDisplay per_cell;
  if (!per_cell.load()) {
    state.SkipWithError("no font for the per-cell drawing");
    return;
  }
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  std::vector<zp::CellBatch::Cell> cells;
  std::vector<double> times[2];
  using Clock = std::chrono::steady_clock;
  const int block = 10;
  for (auto _ : state) {
    for (int side = 0; side < 2; side++) {
      const Way way = side == 0 ? first : second;
      for (int frame = 0; frame < block; frame++) {
        const Clock::time_point start = Clock::now();
        if (side == 1 && draw_second != nullptr) {
          draw_second();
        } else {
          draw();
        }
        if (way == KEPT) {
          display.presentFrame();
        } else if (way == FULL_BATCH) {
          presentFullBatch(cells);
        } else {
          presentPerCell(per_cell, cells);
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (frame > 0) times[side].push_back(ms);
      }
    }
  }
  p_canvas->setKeepWindow(keep_window);
  const Paired result = {what, way_names[first], way_names[second], median(times[0]), median(times[1]), goal};
  state.counters["first_ms"] = result.first_ms;
  state.counters["second_ms"] = result.second_ms;
  state.counters["ratio"] = result.first_ms / result.second_ms;
  paired_results.push_back(result);
}
BENCHMARK_CAPTURE(BM_Paired, still_full_screen, fullScreen, "Full screen, nothing changed", false, KEPT, FULL_BATCH,
                  0.15)
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Paired, one_in_a_hundred, fullScreenOneInAHundred, "Full screen, one cell in 100 changed", false,
                  KEPT, FULL_BATCH, 0.3)
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Paired, all_new, fullScreenAllNew, "Full screen, every cell changed", false, KEPT, FULL_BATCH, 1.1)
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Paired, play_in_play, playScreenInPlay, "Play screen in play", true, KEPT, FULL_BATCH, 0.4)
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Paired, still_full_screen_in_texture, fullScreen, "Full screen, nothing changed, in a texture",
                  false, KEPT, FULL_BATCH, 0.0, true)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Paired, one_in_a_hundred_in_texture, fullScreenOneInAHundred,
                  "Full screen, one cell in 100 changed, in a texture", false, KEPT, FULL_BATCH, 0.0, true)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Paired, full_screen_per_cell, fullScreenAllNew, "Full screen (full batch against per-cell)", false,
                  FULL_BATCH, ONE_BY_ONE, 0.33)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Paired, play_screen_per_cell, playScreen, "Play screen (full batch against per-cell)", true,
                  FULL_BATCH, ONE_BY_ONE, 0.0)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(BM_Paired, unicode_all_new, unicodeScreen,
                  "Unicode screen, every cell's colours changed (kept) against the ASCII screen (full batch)", false,
                  KEPT, FULL_BATCH, 0.6, false, asciiScreen)
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Paired, unicode_still, unicodeScreenStill,
                  "Unicode screen, nothing changed (kept) against the ASCII screen (full batch)", false, KEPT,
                  FULL_BATCH, 0.15, false, asciiScreen)
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Paired, unicode_all_new_in_texture, unicodeScreen,
                  "Unicode screen, every cell's colours changed, in a texture (kept) against the ASCII screen (full "
                  "batch)",
                  false, KEPT, FULL_BATCH, 0.0, true, asciiScreen)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Paired, unicode_moving, unicodeScreenMoving,
                  "Unicode screen, every glyph moved (kept) against the ASCII screen (full batch)", false, KEPT,
                  FULL_BATCH, 0.0, false, asciiScreen)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Paired, unicode_full_batch, unicodeScreen,
                  "Unicode screen (full batch) against the ASCII screen (full batch)", false, FULL_BATCH, FULL_BATCH,
                  0.0, false, asciiScreen)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// The cells composed in memory must be the batch's, pixel for pixel: the
// Unicode screen shown until it is composed (the second time, or once a run of
// frames of glyphs new at their places has been left to the batch), read back,
// against the same cells drawn by the batch on the cleared window.
void BM_PaintedFrameIsTheBatchs(benchmark::State& state) {
  if (!startDisplay(state)) return;
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  zp::CellCanvas* p_canvas = display.getCellCanvas();
  if (p_canvas == nullptr) {
    state.SkipWithError("the display keeps no frame");
    return;
  }
  zp::CellBatch& batch = *display.getCellBatch();
  sf::RenderWindow& window = *display.peekWindow();
  const auto read = [&window] {
    sf::Texture texture;
    texture.create(window.getSize().x, window.getSize().y);
    texture.update(window);
    return texture.copyToImage();
  };
  bool composed = false;
  int frames = 0;
  int differing = 0;
  for (auto _ : state) {
    for (; frames < 100 && !composed; frames++) {
      p_canvas->forget();
      unicodeScreenStill();
      const std::vector<zp::CellBatch::Cell> cells = batch.getCells();
      p_canvas->present(batch, window);
      composed = p_canvas->getTileCount() > 0 && p_canvas->getTilesPainted() == p_canvas->getTileCount();
      const sf::Image shown = read();
      window.clear(batch.getBackground());
      batch.draw(window, cells.data(), cells.size(), true);
      const sf::Image batched = read();
      differing = 0;
      for (unsigned y = 0; y < shown.getSize().y; y++)
        for (unsigned x = 0; x < shown.getSize().x; x++)
          if (shown.getPixel(x, y) != batched.getPixel(x, y)) differing++;
      p_canvas->forget();
    }
  }
  if (!composed) checkFailed("the Unicode screen shown %d times was never composed in memory", frames);
  if (differing != 0) checkFailed("the composed Unicode screen differs from the batch's in %d pixels", differing);
  state.counters["frames"] = frames;
  state.counters["differing"] = differing;
}
BENCHMARK(BM_PaintedFrameIsTheBatchs)->Iterations(1)->Unit(benchmark::kMillisecond);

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
  std::printf("Median wall time of a frame, paired in one run:\n");
  for (const Paired& result : paired_results) {
    const double ratio = result.first_ms / result.second_ms;
    std::printf("%s: %s %.2f ms, %s %.2f ms; %s/%s %.3f", result.what, result.first_name, result.first_ms,
                result.second_name, result.second_ms, result.first_name, result.second_name, ratio);
    if (result.goal > 0.0) {
      std::printf(" (goal at most %.2f: %s)", result.goal, ratio <= result.goal ? "met" : "NOT MET");
    }
    std::printf("\n");
    if (result.goal > 0.0 && !(ratio <= result.goal))
      checkFailed("%s: %s/%s %.3f, goal at most %.2f", result.what, result.first_name, result.second_name, ratio,
                  result.goal);
  }
  if (zp::WorldManager::getInstance().isStarted()) zp::WorldManager::getInstance().shutDown();
  zp::ResourceManager::getInstance().shutDown();
  zp::DisplayManager::getInstance().shutDown();
  zp::LogManager::getInstance().shutDown();
  return zp_bench::checks_failed ? 1 : 0;
}
