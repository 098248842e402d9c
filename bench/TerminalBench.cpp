// The display in terminal mode, on a pseudo-terminal of 80 x 24 (type
// xterm-256color): the bytes a frame sends to the terminal and the time it
// takes, for a frame in which nothing changed, the play screen's first frame,
// a typical frame of play (the cursor moving, the clock running down) and a
// full screen of characters that all change. The bytes are read from the
// other side of the pseudo-terminal after each frame, outside the timing.
// Then a full screen of the display alone, in 24-bit colours (a pair of ink
// and paper of its own for every cell) and in the eight named colours as
// before: the same screen again, every cell's character changed each frame,
// and in 24 bits every cell's colours too.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include <zephel/core/Config.h>
#include <zephel/core/GameManager.h>
#include <zephel/events/EventKeyboard.h>
#include <zephel/events/EventMouse.h>
#include <zephel/events/EventStep.h>
#include <zephel/graphics/DisplayManager.h>
#include <zephel/input/InputManager.h>
#include "platform/terminal.h"
#include "graphics/TerminalDisplay.h"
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
  size_t bytes = 0;
  int step_count = 31;
  for (auto _ : state) {
    zp_bench::playStep(step_count++);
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

// A terminal display of its own on a pseudo-terminal of 80 x 24. A frame of
// 24-bit cells is larger than a pseudo-terminal holds, and its writer would
// wait for a reader: a thread reads the other side while a frame is sent.
class OwnTerminal {
 public:
  // Opens it with COLORTERM as given (null: unset); false when it cannot.
  bool open(const char* colorterm) {
    // One terminal at a time: the display manager's goes first.
    zp::InputManager::getInstance().shutDown();
    zp::DisplayManager::getInstance().shutDown();
    struct winsize size = {};
    size.ws_col = 80;
    size.ws_row = 24;
    if (openpty(&own_master, &own_slave, nullptr, nullptr, &size) != 0) return false;
    fcntl(own_master, F_SETFL, fcntl(own_master, F_GETFL) | O_NONBLOCK);
    p_out = fdopen(dup(own_slave), "w");
    p_in = fdopen(dup(own_slave), "r");
    if (colorterm != nullptr)
      setenv("COLORTERM", colorterm, 1);
    else
      unsetenv("COLORTERM");
    if (p_out == nullptr || p_in == nullptr || terminal.open(p_out, p_in, "xterm-256color", zp::BLACK) != 0)
      return false;
    // The screen as opened, away.
    sendFrame();
    return true;
  }
  ~OwnTerminal() {
    terminal.close();
    if (p_out != nullptr) std::fclose(p_out);
    if (p_in != nullptr) std::fclose(p_in);
    if (own_slave >= 0) close(own_slave);
    if (own_master >= 0) close(own_master);
  }
  // Presents the frame, timed, with the reader running; the bytes sent.
  size_t presentFrame(benchmark::State& state) {
    std::atomic<bool> presented(false);
    size_t bytes = 0;
    state.PauseTiming();
    std::thread reader([&]() { bytes = readUntil(presented); });
    state.ResumeTiming();
    terminal.present();
    state.PauseTiming();
    presented = true;
    reader.join();
    state.ResumeTiming();
    return bytes;
  }
  // Presents the frame, not timed.
  void sendFrame() {
    std::atomic<bool> presented(false);
    std::thread reader([&]() { readUntil(presented); });
    terminal.present();
    presented = true;
    reader.join();
  }
  zp::TerminalDisplay terminal;

 private:
  // Reads until presented and nothing more comes for 5 ms; the bytes.
  size_t readUntil(const std::atomic<bool>& presented) {
    size_t total = 0;
    char buffer[16384];
    for (;;) {
      pollfd p = {own_master, POLLIN, 0};
      if (poll(&p, 1, 5) <= 0) {
        if (presented) return total;
        continue;
      }
      const ssize_t n = read(own_master, buffer, sizeof buffer);
      if (n > 0) total += static_cast<size_t>(n);
    }
  }

  int own_master = -1;
  int own_slave = -1;
  FILE* p_out = nullptr;
  FILE* p_in = nullptr;
};

// Draws the full screen: each cell a character that changes with
// char_frame; in 24 bits an ink and a paper of its own that change with
// colour_frame, else the named colours on the background as in
// BM_FullScreenAllChanged.
void drawFullScreen(zp::TerminalDisplay& terminal, bool direct, int char_frame, int colour_frame) {
  const zp::Color colors[] = {zp::RED, zp::GREEN, zp::YELLOW, zp::BLUE, zp::MAGENTA, zp::CYAN, zp::WHITE};
  for (int y = 0; y < 24; y++)
    for (int x = 0; x < 80; x++) {
      const zp::Vector position(static_cast<float>(x), static_cast<float>(y));
      const char32_t ch = static_cast<char32_t>(U'A' + (x + y + char_frame) % 26);
      if (direct) {
        terminal.drawCharacter(
            position, ch,
            sf::Color(static_cast<sf::Uint8>(x * 3), static_cast<sf::Uint8>(y * 10 + colour_frame % 7),
                      static_cast<sf::Uint8>(200 - colour_frame % 50)),
            sf::Color(static_cast<sf::Uint8>(y * 10), static_cast<sf::Uint8>(x * 3),
                      static_cast<sf::Uint8>(100 + colour_frame % 50)));
      } else {
        const zp::Rgba ink(colors[(x / 5 + y) % 7]);
        terminal.drawCharacter(position, ch, sf::Color(ink.r, ink.g, ink.b), sf::Color::Transparent);
      }
    }
}

// range(0): 1 for 24-bit cells, 0 for the eight named colours; range(1): 0
// for the same screen again, 1 when every cell's character changes each
// frame, 2 when its colours change too (a pair of colours the display has
// not seen for each cell, each frame).
void BM_FullScreenOwnColours(benchmark::State& state) {
  const bool direct = state.range(0) == 1;
  const int change = static_cast<int>(state.range(1));
  OwnTerminal own;
  if (!own.open(direct ? "truecolor" : nullptr)) {
    state.SkipWithError("the terminal display did not open");
    return;
  }
  if (own.terminal.getColorCount() != (direct ? 0x1000000 : 256)) {
    state.SkipWithError("not the colours asked for");
    return;
  }
  drawFullScreen(own.terminal, direct, 0, 0);
  own.sendFrame();
  size_t bytes = 0;
  int frame = 0;
  for (auto _ : state) {
    if (change > 0) frame++;
    drawFullScreen(own.terminal, direct, frame, change == 2 ? frame : 0);
    bytes += own.presentFrame(state);
  }
  report(state, bytes);
  const char* changes[] = {"still", "characters changed", "characters and colours changed"};
  state.SetLabel(std::string(direct ? "24-bit, " : "8 named, ") + changes[change]);
}
BENCHMARK(BM_FullScreenOwnColours)
    ->ArgNames({"direct", "change"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
