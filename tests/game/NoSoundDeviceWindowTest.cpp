// Plays the real program on a virtual X display of its own on a machine whose
// audio device does not open, as on a remote desktop, a virtual machine or a
// container: the game plays on, the log says once that sound is off, and the
// player's terminal gets next to nothing.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <SFML/Graphics/Image.hpp>

#include "LogCapture.h"
#include "Spawn.h"
#include "Wait.h"
#include "WindowFixture.h"

// Xlib's macros would clash with the test framework's names, so it comes last.
#include <X11/Xlib.h>
#undef None
#undef Bool
#undef Status
#undef True
#undef False

namespace {

using zp_test::pause;
using zp_test::waitFor;

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

const char* const SOUND_OFF =
    "AudioDevice::probe(): Warning! No audio device could be opened: sound and music are off.";

// The default geometry: 1024 x 768 pixels, 80 x 24 cells.
constexpr float CELL_WIDTH = 12.8f;
constexpr float CELL_HEIGHT = 32;

class NoSoundDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("ZP_BINARY_DIR"), nullptr);
    display_name = zp_test::startXvfb(&xvfb);
    ASSERT_FALSE(display_name.empty()) << "Xvfb did not start";
    p_display = XOpenDisplay(display_name.c_str());
    ASSERT_NE(p_display, nullptr);

    game_dir = zp_test::copyRunDir(
        "window_horizontal_pixels:1024,\nwindow_vertical_pixels:768,\nwindow_horizontal_chars:80,\n"
        "window_vertical_chars:24,\nframe_time:33,\nwindow_title:Zephel,\nfont_file:zp-font.ttf,\n"
        "logfile:zephel.log,\nrandom_seed:7,\n");
    ASSERT_FALSE(game_dir.empty()) << "the game's run directory could not be copied";
    log_path = game_dir + "/zephel.log";
    stderr_path = zp_test::tempDir() + "/stderr.txt";
  }

  void TearDown() override {
    if (game > 0 && !game_exited) {
      kill(game, SIGKILL);
      waitpid(game, nullptr, 0);
    }
    if (p_display != nullptr) XCloseDisplay(p_display);
    if (xvfb > 0) {
      kill(xvfb, SIGTERM);
      waitpid(xvfb, nullptr, 0);
    }
  }

  // Starts the program with its standard error stream going to a file, and
  // waits for its window.
  void launch(const std::vector<std::string>& env) {
    const int saved = dup(2);
    const int fd = open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    dup2(fd, 2);
    close(fd);
    std::vector<std::string> all = {"DISPLAY=" + display_name};
    all.insert(all.end(), env.begin(), env.end());
    game = zp_test::spawnGame(game_dir, all);
    dup2(saved, 2);
    close(saved);
    ASSERT_GT(game, 0);
    ASSERT_TRUE(waitFor([&] { return !xdo("search --name '^Zephel$'").empty(); }, 60, 200)) << "no window";
    window = xdo("search --name '^Zephel$'");
    window = window.substr(0, window.find('\n'));
    xdo("windowfocus " + window);
  }

  std::string xdo(const std::string& args) const { return zp_test::xdotool(display_name, args); }
  void moveTo(float x, float y) const {
    xdo("mousemove --window " + window + " " + std::to_string(static_cast<int>(x * CELL_WIDTH)) + " " +
        std::to_string(static_cast<int>(y * CELL_HEIGHT)));
  }

  sf::Image capture() const { return zp_test::shownPixels(p_display, std::stoul(window), 1024, 768); }
  // The fails panel's "0/3", green: a game is in play.
  bool playing() const {
    return zp_test::countPixels(capture(), sf::IntRect(12 * 12.8, 32, 3 * 12.8, 32), sf::Color::Green) > 20;
  }
  // The bag's three rows, which change when an item goes in.
  sf::Image bag() const {
    sf::Image shot = capture();
    sf::Image rows;
    rows.create(154, 96);
    rows.copy(shot, 0, 0, sf::IntRect(448, 192, 154, 96));
    return rows;
  }
  static bool same(const sf::Image& a, const sf::Image& b) {
    return a.getSize() == b.getSize() &&
           std::equal(a.getPixelsPtr(), a.getPixelsPtr() + 4 * a.getSize().x * a.getSize().y, b.getPixelsPtr());
  }

  // The way a window manager asks a window to close.
  void askToClose() const {
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = std::stoul(window);
    e.xclient.message_type = XInternAtom(p_display, "WM_PROTOCOLS", 0);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(p_display, "WM_DELETE_WINDOW", 0));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(p_display, std::stoul(window), 0, NoEventMask, &e);
    XFlush(p_display);
  }

  std::vector<std::string> log() const { return zp_test::logMessages(log_path); }
  int countLogged(const std::string& message) const {
    int n = 0;
    for (const std::string& m : log())
      if (m == message) n++;
    return n;
  }

  std::string display_name;
  Display* p_display = nullptr;
  pid_t xvfb = -1;
  pid_t game = -1;
  bool game_exited = false;
  std::string window;
  std::string game_dir;
  std::string log_path;
  std::string stderr_path;
};

}  // namespace

TEST_F(NoSoundDevice, TheGamePlaysSilentlyWithOneLogLineAndAQuietTerminal) {
  launch({"ALSOFT_DRIVERS=nosuchdriver"});
  // The splash, skipped; then the start screen, where the music would loop.
  const std::string first_load = "RM::loadSprite(): Loading sprite 'sprites/game-start.txt'.";
  ASSERT_TRUE(waitFor(
      [&] {
        xdo("key space");
        return waitFor([&] { return countLogged(first_load) == 1; }, 1.5);
      },
      90, 0))
      << "the splash did not end";
  pause(4000);
  EXPECT_FALSE(playing());

  // A game starts and an item goes from its bin into the bag: the pick-up and
  // drop sounds are played into nothing.
  ASSERT_TRUE(waitFor(
      [&] {
        xdo("key p");
        return waitFor([&] { return playing(); }, 1.5);
      },
      30, 0))
      << "P did not start a game";
  bool went_in = false;
  for (int attempt = 0; attempt < 3 && !went_in; attempt++) {
    const sf::Image before = bag();
    moveTo(21.5f, 15.5f);
    pause(400);
    xdo("mousedown 1");
    pause(400);
    moveTo(40, 7);
    pause(400);
    xdo("mouseup 1");
    pause(400);
    moveTo(70, 5);
    went_in = waitFor([&] { return !same(bag(), before); }, 5);
  }
  EXPECT_TRUE(went_in) << "no item reached the bag";
  pause(2000);

  askToClose();
  int status = -1;
  ASSERT_TRUE(waitFor([&] { return waitpid(game, &status, WNOHANG) == game; }, 30)) << "the game did not end";
  game_exited = true;
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  EXPECT_EQ(countLogged(SOUND_OFF), 1);
  EXPECT_EQ(countLogged("** Game engine stopped **"), 1);
  for (const std::string& m : log()) EXPECT_EQ(m.find("OpenAL"), std::string::npos) << m;
  const std::uintmax_t size = fs::file_size(stderr_path);
  std::ifstream in(stderr_path);
  std::string head(std::min<std::uintmax_t>(size, 3000), '\0');
  in.read(&head[0], static_cast<std::streamsize>(head.size()));
  int lines = 0;
  std::ifstream count(stderr_path);
  for (std::string line; std::getline(count, line) && lines <= 5;) lines++;
  EXPECT_LE(lines, 5) << size << " bytes on standard error, starting with:\n" << head;
}
