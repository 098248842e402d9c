// The display in terminal mode, on a pseudo-terminal of 80 x 24 (type
// xterm-256color): the bytes a frame sends to the terminal and the time it
// takes, for a frame in which nothing changed, the play screen's first frame,
// a typical frame of play (the cursor moving, the clock running down) and a
// full screen of characters that all change. The bytes are read from the
// other side of the pseudo-terminal after each frame, outside the timing.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include <zephel/core/Config.h>
#include <zephel/core/GameManager.h>
#include <zephel/events/EventKeyboard.h>
#include <zephel/events/EventMouse.h>
#include <zephel/events/EventStep.h>
#include <zephel/graphics/DisplayManager.h>
#include <zephel/input/InputManager.h>
#include "platform/terminal.h"
#include <zephel/resources/ResourceManager.h>
#include <zephel/world/Box.h>
#include <zephel/world/WorldManager.h>

#include "PlayScreen.h"

namespace {

using zp_bench::startPlayScreen;

int master = -1;

// Reads what the display wrote since the last call; the number of bytes.
size_t drain() {
  size_t total = 0;
  char buffer[16384];
  for (;;) {
    pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) break;
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    total += static_cast<size_t>(n);
  }
  return total;
}

// Presents the frame, timed, and reads what it wrote to the terminal, not
// timed; the bytes written.
size_t presentAndDrain(benchmark::State& state) {
  zp::DisplayManager::getInstance().presentFrame();
  state.PauseTiming();
  size_t bytes = drain();
  state.ResumeTiming();
  return bytes;
}

bool startTerminal(benchmark::State& state) {
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  if (display.isStarted()) return true;
  struct winsize size = {};
  size.ws_col = 80;
  size.ws_row = 24;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    state.SkipWithError("no pseudo-terminal");
    return false;
  }
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  // The bytes of a frame depend on the terminal's type: always the same one.
  setenv("TERM", "xterm-256color", 1);
  zp::platform::setTerminalStreams(fdopen(slave, "w"), fdopen(dup(slave), "r"));
  zp::Config::getInstance().loadConfig("display:terminal,");
  if (display.startUp() != 0 || !display.isTerminal() || zp::InputManager::getInstance().startUp() != 0) {
    state.SkipWithError("the terminal display did not start");
    return false;
  }
  drain();
  return true;
}

void report(benchmark::State& state, size_t bytes) {
  state.counters["bytes_per_frame"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

void BM_UnchangedFrame(benchmark::State& state) {
  if (!startTerminal(state) || !startPlayScreen(state)) return;
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  zp::WorldManager::getInstance().draw();
  display.presentFrame();
  drain();
  size_t bytes = 0;
  for (auto _ : state) {
    zp::WorldManager::getInstance().draw();
    bytes += presentAndDrain(state);
  }
  report(state, bytes);
}
BENCHMARK(BM_UnchangedFrame)->Unit(benchmark::kMicrosecond);

void BM_PlayScreenFirstFrame(benchmark::State& state) {
  if (!startTerminal(state) || !startPlayScreen(state)) return;
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  size_t bytes = 0;
  for (auto _ : state) {
    // An empty screen first: the play screen then appears as it does after
    // the start screen, every cell of it new.
    state.PauseTiming();
    display.presentFrame();
    drain();
    state.ResumeTiming();
    zp::WorldManager::getInstance().draw();
    bytes += presentAndDrain(state);
  }
  report(state, bytes);
}
BENCHMARK(BM_PlayScreenFirstFrame)->Unit(benchmark::kMicrosecond);

void BM_TypicalPlayFrame(benchmark::State& state) {
  if (!startTerminal(state) || !startPlayScreen(state)) return;
  zp::WorldManager& world_manager = zp::WorldManager::getInstance();
  size_t bytes = 0;
  int step_count = 31;
  for (auto _ : state) {
    // The pointer crosses the field a cell a frame, over bins and empty
    // ground; the order's clock runs down.
    zp::EventMouse moved;
    moved.setMouseAction(zp::Mouse::MOVED);
    moved.setMouseButton(zp::Mouse::UNDEFINED_MOUSE_BUTTON);
    moved.setMousePosition(
        zp::Vector(static_cast<float>(5 + step_count % 70), static_cast<float>(10 + step_count % 8)));
    zp::InputManager::getInstance().onEvent(&moved);
    zp::EventStep step(step_count++);
    zp::GameManager::getInstance().onEvent(&step);
    world_manager.update();
    world_manager.draw();
    bytes += presentAndDrain(state);
  }
  report(state, bytes);
}
// 400 frames are 13 seconds of play: within the first order's time, which a
// longer run would let run out until the game is over and the screen still.
BENCHMARK(BM_TypicalPlayFrame)->Unit(benchmark::kMicrosecond)->Iterations(400);

void BM_FullScreenAllChanged(benchmark::State& state) {
  if (!startTerminal(state)) return;
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  const zp::Color colors[] = {zp::RED, zp::GREEN, zp::YELLOW, zp::BLUE, zp::MAGENTA, zp::CYAN, zp::WHITE};
  size_t bytes = 0;
  int frame = 0;
  for (auto _ : state) {
    // Every cell gets another character than the frame before.
    for (int y = 0; y < 24; y++)
      for (int x = 0; x < 80; x++)
        display.drawCharacter(zp::Vector(static_cast<float>(x), static_cast<float>(y)),
                              static_cast<char>('A' + (x + y + frame) % 26), colors[(x / 5 + y) % 7]);
    frame++;
    bytes += presentAndDrain(state);
  }
  report(state, bytes);
}
BENCHMARK(BM_FullScreenAllChanged)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
