// The display in a terminal: where characters, text and shapes land and in
// which colours, read back from a real terminal (tmux); and what a frame sends
// to the terminal, counted on a pseudo-terminal.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <zephel/core/Config.h>
#include <zephel/events/EventKeyboard.h>
#include <zephel/events/EventMouse.h>
#include <zephel/graphics/Color.h>
#include <zephel/graphics/DisplayManager.h>
#include "graphics/HeadlessDisplay.h"
#include "graphics/TerminalDisplay.h"
#include <zephel/input/InputManager.h>
#include <zephel/input/Replayer.h>
#include "platform/terminal.h"
#include "LogCapture.h"
#include "TerminalFixture.h"

namespace {

using zp_test::Tmux;

class TerminalScreen : public zp_test::TerminalFixture {};

TEST_F(TerminalScreen, CharactersLandInTheNearestCellInTheEngineColoursBoldOnTheBackground) {
  launchProbe();
  ASSERT_TRUE(p_tmux->waitForText("centred", 30)) << p_tmux->capture();
  const std::vector<std::vector<Tmux::Cell>> screen = p_tmux->cells();
  ASSERT_EQ(screen.size(), 24u);
  for (const auto& row : screen) ASSERT_EQ(row.size(), 80u);

  // Drawn at (10.4, 3), (11.5, 3), (13, 3.49), (15, 3) with red 200, green
  // 30, blue 40, and (79.4, 23.4): the nearest cells, half-way to the right.
  const struct {
    int column, row;
    char ch;
    int ink;
  } drawn[] = {
      {10, 3, 'R', zp::RED}, {12, 3, 'G', zp::GREEN},   {13, 3, 'B', zp::BLUE},
      {15, 3, 'C', zp::RED}, {79, 23, 'E', zp::YELLOW},
  };
  for (const auto& d : drawn) {
    SCOPED_TRACE(std::string(1, d.ch));
    const Tmux::Cell& cell = screen[d.row][d.column];
    EXPECT_EQ(cell.ch, d.ch);
    EXPECT_EQ(cell.ink, d.ink);
    EXPECT_EQ(cell.paper, zp::BLACK);
    EXPECT_TRUE(cell.bold);
  }
  EXPECT_EQ(screen[3][11].ch, ' ');
  EXPECT_EQ(screen[3][11].paper, zp::BLACK);
  // (-0.6, 0) lies left of the screen: nothing of it shows.
  for (const auto& cell : screen[0]) EXPECT_EQ(cell.ch, ' ');

  // "centred", centred on column 40: from 37 on, cyan.
  std::string text;
  for (int column = 37; column < 44; column++) {
    text += screen[5][column].ch;
    EXPECT_EQ(screen[5][column].ink, zp::CYAN);
  }
  EXPECT_EQ(text, "centred");
  EXPECT_EQ(screen[5][36].ch, ' ');
  EXPECT_EQ(screen[5][44].ch, ' ');

  p_tmux->keys({"q"});
  int status = -1;
  ASSERT_TRUE(p_tmux->waitForExit(30, status));
  EXPECT_EQ(status, 0);
  expectGivenBack();
}

TEST_F(TerminalScreen, AShapeFillsTheCellsItCoversWithItsColour) {
  launchProbe();
  ASSERT_TRUE(p_tmux->waitForText("centred", 30)) << p_tmux->capture();
  const std::vector<std::vector<Tmux::Cell>> screen = p_tmux->cells();
  ASSERT_EQ(screen.size(), 24u);
  // A red circle of radius 24 pixels whose box starts half its size above
  // and left of cell (60, 12): 12.8 x 32 pixel cells put its centre at cell
  // (60.94, 12.38), 1.8 cells wide and 0.75 high on either side. The cells
  // whose centres it covers are 59 to 62 of row 12.
  std::vector<int> red;
  for (int row = 10; row <= 14; row++)
    for (int column = 55; column < 67; column++)
      if (screen[row][column].paper == zp::RED) red.push_back(row * 100 + column);
  EXPECT_EQ(red, (std::vector<int>{1259, 1260, 1261, 1262}));
  p_tmux->keys({"q"});
  int status = -1;
  ASSERT_TRUE(p_tmux->waitForExit(30, status));
}

TEST_F(TerminalScreen, AProgramThatCrashesGivesTheTerminalBack) {
  // The probe's keys for a bad pointer (SIGSEGV) and for abort() (SIGABRT).
  for (const char* crash : {"k", "j"}) {
    SCOPED_TRACE(crash);
    launchProbe();
    ASSERT_TRUE(p_tmux->waitForText("centred", 30)) << p_tmux->capture();
    p_tmux->keys({crash});
    int status = -1;
    ASSERT_TRUE(p_tmux->waitForExit(30, status));
    EXPECT_NE(status, 0);
    expectGivenBack();
    p_tmux.reset();
    std::filesystem::remove_all(session_dir);
    std::filesystem::create_directories(session_dir);
  }
}

// A pseudo-terminal of 80 x 24 that a display writes to; what it wrote is
// read back from the other side.
class PseudoTerminal : public zp_test::LogCapture {
 protected:
  void SetUp() override {
    zp_test::LogCapture::SetUp();
    struct winsize size = {};
    size.ws_col = 80;
    size.ws_row = 24;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    p_out = fdopen(dup(slave), "w");
    p_in = fdopen(dup(slave), "r");
    ASSERT_NE(p_out, nullptr);
    ASSERT_NE(p_in, nullptr);
    // Read all along: a whole frame (some 13 KB here) can be more than the
    // pseudo-terminal holds, and the display's write would then wait for a
    // reader that comes only after it.
    last_read = std::chrono::steady_clock::now();
    reader = std::thread([this] {
      char buffer[4096];
      while (!stopping) {
        pollfd p = {master, POLLIN, 0};
        if (poll(&p, 1, 5) <= 0) continue;
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) continue;
        std::lock_guard<std::mutex> lock(received_mutex);
        received.append(buffer, static_cast<size_t>(n));
        last_read = std::chrono::steady_clock::now();
      }
    });
  }
  void TearDown() override {
    terminal.close();
    if (reader.joinable()) {
      drain();
      stopping = true;
      reader.join();
    }
    if (p_out != nullptr) std::fclose(p_out);
    if (p_in != nullptr) std::fclose(p_in);
    close(slave);
    close(master);
    zp_test::LogCapture::TearDown();
  }
  // Presents the frame; the bytes it sent (read all along, so that a
  // frame larger than the pseudo-terminal holds does not wait for a reader).
  std::string presentAndRead() {
    EXPECT_EQ(terminal.present(), 0);
    return drain();
  }
  // The bytes written since the last call, once 20 ms have passed with none.
  std::string drain() {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      int waiting = 0;
      ioctl(master, FIONREAD, &waiting);
      std::lock_guard<std::mutex> lock(received_mutex);
      const auto quiet_since = std::max(start, last_read);
      if (waiting == 0 && std::chrono::steady_clock::now() - quiet_since >= std::chrono::milliseconds(20)) {
        std::string bytes;
        bytes.swap(received);
        return bytes;
      }
    }
  }
  void drawScene(char changing = 'a') {
    for (int row = 0; row < 24; row += 2)
      for (int column = 0; column < 80; column += 3)
        terminal.drawCell(static_cast<float>(column), static_cast<float>(row), 'x', 255, 255, 0);
    terminal.drawCell(41.0f, 11.0f, changing, 255, 0, 0);
  }

  int master = -1;
  int slave = -1;
  FILE* p_out = nullptr;
  FILE* p_in = nullptr;
  zp::TerminalDisplay terminal;
  std::thread reader;
  std::atomic<bool> stopping{false};
  std::mutex received_mutex;
  std::string received;
  std::chrono::steady_clock::time_point last_read;
};

TEST_F(PseudoTerminal, AFrameSendsOnlyWhatChangedAndNothingWhenNothingDid) {
  ASSERT_EQ(terminal.open(p_out, p_in, "xterm-256color", zp::BLACK), 0);
  EXPECT_EQ(terminal.getColumns(), 80);
  EXPECT_EQ(terminal.getRows(), 24);
  drain();
  drawScene();
  const std::string first = presentAndRead();
  EXPECT_GT(first.size(), 12u * 27u) << "the first frame sends every character";

  drawScene();
  ASSERT_EQ(terminal.present(), 0);
  EXPECT_EQ(drain(), "");

  // One character changed: it is sent, and little else.
  drawScene('b');
  ASSERT_EQ(terminal.present(), 0);
  const std::string one = drain();
  EXPECT_NE(one.find('b'), std::string::npos);
  EXPECT_LT(one.size(), 64u) << one;
  EXPECT_EQ(one.find('x'), std::string::npos);
}

TEST_F(PseudoTerminal, CharactersATerminalCannotShowAreQuestionMarksAndPlacesOffTheScreenNothing) {
  ASSERT_EQ(terminal.open(p_out, p_in, "xterm-256color", zp::BLACK), 0);
  terminal.present();
  drain();
  const float nan = std::nanf("");
  const struct {
    float x, y;
  } off_screen[] = {{-0.6f, 3}, {3, -0.6f}, {79.5f, 3}, {3, 23.5f}, {nan, 3}, {3, nan}, {1e30f, 3}, {-1e30f, -1e30f}};
  for (const auto& p : off_screen) terminal.drawCell(p.x, p.y, 'o', 255, 255, 255);
  terminal.present();
  EXPECT_EQ(drain(), "");
  terminal.drawCell(5, 5, '\x01', 255, 255, 255);
  terminal.drawCell(6, 5, static_cast<char>(200), 255, 255, 255);
  terminal.drawCell(7, 5, '\x7f', 255, 255, 255);
  terminal.present();
  const std::string bytes = drain();
  EXPECT_NE(bytes.find("???"), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find('\x01'), std::string::npos);
  EXPECT_EQ(bytes.find(static_cast<char>(200)), std::string::npos);
  EXPECT_EQ(bytes.find('\x7f'), std::string::npos);
}

TEST_F(PseudoTerminal, ANewSizeIsTakenAndRedrawsEverything) {
  ASSERT_EQ(terminal.open(p_out, p_in, "xterm-256color", zp::BLACK), 0);
  drawScene();
  terminal.present();
  drain();
  EXPECT_FALSE(terminal.updateSize());
  struct winsize size = {};
  size.ws_col = 100;
  size.ws_row = 30;
  ASSERT_EQ(ioctl(slave, TIOCSWINSZ, &size), 0);
  EXPECT_TRUE(terminal.updateSize());
  EXPECT_EQ(terminal.getColumns(), 100);
  EXPECT_EQ(terminal.getRows(), 30);
  // Characters in the new part land; those of the old frame are sent again.
  terminal.drawCell(95.0f, 28.0f, 'n', 255, 255, 255);
  drawScene();
  const std::string bytes = presentAndRead();
  EXPECT_NE(bytes.find('n'), std::string::npos);
  EXPECT_GT(bytes.size(), 12u * 27u);
}

TEST_F(PseudoTerminal, AnUnknownTypeIsRefusedWithALogLine) {
  EXPECT_EQ(terminal.open(p_out, p_in, "nosuchterminal", zp::BLACK), -1);
  EXPECT_FALSE(terminal.isOpen());
  EXPECT_TRUE(logged("TerminalDisplay::open(): Unable to open terminal: unknown terminal type 'nosuchterminal'."));
  EXPECT_EQ(drain(), "") << "the terminal is left alone";
  EXPECT_EQ(terminal.present(), -1);
}

TEST(TerminalDisplayColor, EveryColourIsShownAsTheNearestOfTheEngineEight) {
  const struct {
    unsigned char r, g, b;
    zp::Color expected;
  } cases[] = {
      {0, 0, 0, zp::BLACK},       {255, 0, 0, zp::RED},       {0, 255, 0, zp::GREEN},     {255, 255, 0, zp::YELLOW},
      {0, 0, 255, zp::BLUE},      {255, 0, 255, zp::MAGENTA}, {0, 255, 255, zp::CYAN},    {255, 255, 255, zp::WHITE},
      {200, 30, 40, zp::RED},     {40, 40, 60, zp::BLACK},    {210, 220, 200, zp::WHITE}, {255, 140, 0, zp::YELLOW},
      {150, 0, 160, zp::MAGENTA},
  };
  for (const auto& c : cases)
    EXPECT_EQ(zp::TerminalDisplay::nearestColor(c.r, c.g, c.b), c.expected)
        << static_cast<int>(c.r) << "," << static_cast<int>(c.g) << "," << static_cast<int>(c.b);
}

class DisplayModes : public zp_test::LogCapture {
 protected:
  void TearDown() override {
    zp::InputManager::getInstance().shutDown();
    zp::DisplayManager::getInstance().shutDown();
    zp::Config::getInstance().reset();
    zp_test::LogCapture::TearDown();
  }
};

TEST_F(DisplayModes, HeadlessModeUsesNeitherWindowNorTerminal) {
  zp::Config::getInstance().loadConfig("headless:true,display:terminal,");
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  ASSERT_EQ(display.startUp(), 0);
  EXPECT_FALSE(display.isTerminal());
  EXPECT_EQ(display.getWindow(), nullptr);
  EXPECT_EQ(display.drawCharacter(zp::Vector(1, 1), 'x', zp::WHITE), -1);
  EXPECT_EQ(display.presentFrame(), -1);
  EXPECT_EQ(display.updateTerminalSize(), -1);
  zp::InputManager& input = zp::InputManager::getInstance();
  ASSERT_EQ(input.startUp(), 0);
  input.getInput();
  EXPECT_FALSE(input.isKeyDown(zp::Keyboard::A));
  EXPECT_FALSE(input.isButtonDown(zp::Mouse::LEFT));
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

// Headless, nothing is shown and drawing says so, but each frame's cells are
// kept for tests and tools to read.
TEST_F(DisplayModes, HeadlessKeepsTheCellsOfTheLastFrameShown) {
  zp::Config::getInstance().loadConfig("headless:true,");
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  ASSERT_EQ(display.startUp(), 0);
  auto* p_headless = dynamic_cast<zp::HeadlessDisplay*>(display.getBackend());
  ASSERT_NE(p_headless, nullptr);
  EXPECT_FALSE(display.hasScreen());
  EXPECT_EQ(display.drawCharacter(zp::Vector(3.4f, 2.0f), 'A', zp::RED), -1);
  EXPECT_EQ(display.drawCharacter(zp::Vector(79.6f, 2.0f), 'X', zp::RED), -1);  // off the screen
  EXPECT_EQ(display.drawText(zp::Vector(10, 5), "hi", zp::ALIGN_LEFT, zp::GREEN), -1);
  // Not shown until the frame is.
  EXPECT_EQ(p_headless->getCell(3, 2).ch, 0);
  EXPECT_EQ(display.presentFrame(), -1);
  unsigned char r = 0;
  unsigned char g = 0;
  unsigned char b = 0;
  zp::colorToRGB(zp::RED, r, g, b);
  const zp::HeadlessDisplay::Cell a = p_headless->getCell(3, 2);
  EXPECT_EQ(a.ch, 'A');
  EXPECT_EQ(a.color, sf::Color(r, g, b));
  EXPECT_TRUE(a.bold);
  EXPECT_EQ(p_headless->getCell(10, 5).ch, 'h');
  EXPECT_EQ(p_headless->getCell(11, 5).ch, 'i');
  EXPECT_EQ(p_headless->getCell(79, 2).ch, 0);
  EXPECT_EQ(p_headless->getCell(80, 2).ch, 0);
  // The next frame starts empty.
  display.presentFrame();
  EXPECT_EQ(p_headless->getCell(3, 2).ch, 0);
  display.shutDown();
  EXPECT_EQ(display.getBackend(), nullptr);
}

TEST_F(DisplayModes, TheTerminalIsRefusedWhenTheProgramHasNone) {
  // The tests' standard input and output are no terminal.
  zp::Config::getInstance().loadConfig("display:terminal,");
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  EXPECT_EQ(display.startUp(), -1);
  EXPECT_FALSE(display.isStarted());
  EXPECT_FALSE(display.isTerminal());
  EXPECT_EQ(messages(), (std::vector<std::string>{"DisplayManager::startUp(): Unable to open terminal: standard input "
                                                  "and output are not a terminal."}));
}

// Keys typed into the terminal while a replay plays are not the recording's:
// each pass reads and drops them, so that none is left to reach whatever
// reads the terminal after the replay.
TEST_F(DisplayModes, KeysTypedDuringAReplayInATerminalAreReadAndDropped) {
  struct winsize size = {};
  size.ws_col = 80;
  size.ws_row = 24;
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  FILE* p_out = fdopen(dup(slave), "w");
  FILE* p_in = fdopen(dup(slave), "r");
  ASSERT_NE(p_out, nullptr);
  ASSERT_NE(p_in, nullptr);
  setenv("TERM", "xterm-256color", 1);
  zp::platform::setTerminalStreams(p_out, p_in);
  zp::Config::getInstance().loadConfig("display:terminal,");
  // A replay is loaded before the managers start, as the game manager does.
  zp::Replayer& replayer = zp::Replayer::getInstance();
  std::string error;
  ASSERT_EQ(replayer.loadText("zephel-replay 1\nengine 4.16\nseed 1\ncells 80 24\nframe_time 33\nconfig display:terminal,\nrun 1\nend 1 5\n",
                              "typed.zpr", error),
            0)
      << error;
  ASSERT_EQ(zp::DisplayManager::getInstance().startUp(), 0);
  ASSERT_EQ(zp::InputManager::getInstance().startUp(), 0);
  replayer.beginRun(1);

  ASSERT_EQ(write(master, "xyz", 3), 3);
  for (int tries = 0; tries < 50; tries++) {
    pollfd p = {slave, POLLIN, 0};
    if (poll(&p, 1, 10) > 0) break;
  }
  zp::InputManager::getInstance().getInput();
  EXPECT_EQ(zp::platform::terminalReadKey(), -1);

  replayer.reset();
  zp::InputManager::getInstance().shutDown();
  zp::DisplayManager::getInstance().shutDown();
  zp::platform::setTerminalStreams(nullptr, nullptr);
  std::fclose(p_out);
  std::fclose(p_in);
  close(slave);
  close(master);
}

}  // namespace
