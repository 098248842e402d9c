// Plays the real program on a virtual X display of its own, with real X input
// (xdotool), reading its log and its window's pixels, and keeps screenshots of
// the splash, the start screen, a game in play and the game-over screen.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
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
#include <X11/Xutil.h>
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

constexpr unsigned SEED = 4242;
// The default geometry: 1024 x 768 pixels, 80 x 24 cells.
constexpr float CELL_WIDTH = 12.8f;
constexpr float CELL_HEIGHT = 32;

struct Cell {
  float x, y;
};

// Where the start screen puts the bins (by item), the bag and nothing at all.
const Cell BINS[7] = {{21.5f, 15.5f}, {40, 15.5f}, {58.5f, 15.5f}, {12.5f, 20.5f},
                      {31, 20.5f},    {49, 20.5f}, {67.5f, 20.5f}};
const Cell BAG = {40, 7};
const Cell AWAY = {70, 5};

// The orders of a game, drawn as the order manager draws them.
std::vector<std::vector<int>> ordersFromSeed(unsigned seed, int count) {
  std::srand(seed);
  std::vector<std::vector<int>> orders;
  for (int i = 0; i < count; i++) {
    int a = std::rand() % 7;
    int b = std::rand() % 7;
    while (b == a) b = std::rand() % 7;
    int c = std::rand() % 7;
    while (c == a || c == b) c = std::rand() % 7;
    orders.push_back({a, b, c});
  }
  return orders;
}

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* binary_dir = std::getenv("ZP_BINARY_DIR");
    ASSERT_NE(binary_dir, nullptr);

    // A display of our own, so that nothing else moves the pointer or takes keys.
    display_name = zp_test::startXvfb(&xvfb);
    ASSERT_FALSE(display_name.empty()) << "Xvfb did not start";
    p_display = XOpenDisplay(display_name.c_str());
    ASSERT_NE(p_display, nullptr);

    game_dir = zp_test::copyRunDir(
        "window_horizontal_pixels:1024,\nwindow_vertical_pixels:768,\nwindow_horizontal_chars:80,\n"
        "window_vertical_chars:24,\nframe_time:33,\nwindow_title:Zephel,\nfont_file:zp-font.ttf,\n"
        "logfile:zephel.log,\nrandom_seed:" +
        std::to_string(SEED) + ",\n");
    ASSERT_FALSE(game_dir.empty()) << "the game's run directory could not be copied";
    log_path = game_dir + "/zephel.log";
    // Into the build tree, unless asked for elsewhere: the committed pictures in
    // docs/screenshots are refreshed with ZP_SCREENSHOT_DIR pointing there.
    const char* asked = std::getenv("ZP_SCREENSHOT_DIR");
    screenshot_dir = asked != nullptr ? asked : std::string(binary_dir) + "/screenshots";
    fs::create_directories(screenshot_dir);
  }

  // Starts the program in its run directory on our display and waits for its window.
  void launch() {
    game = zp_test::spawnGame(game_dir, {"DISPLAY=" + display_name, "ALSOFT_DRIVERS=null"});
    ASSERT_GT(game, 0);
    ASSERT_TRUE(waitFor([&] { return !xdo("search --name '^Zephel$'").empty(); }, 60, 200)) << "no window";
    window = xdo("search --name '^Zephel$'");
    window = window.substr(0, window.find('\n'));
    xdo("windowfocus " + window);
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

  // Runs xdotool on our display; its standard output.
  std::string xdo(const std::string& args) const { return zp_test::xdotool(display_name, args); }

  void key(const std::string& name) const { xdo("key " + name); }
  void moveTo(Cell cell) const {
    xdo("mousemove --window " + window + " " + std::to_string(static_cast<int>(cell.x * CELL_WIDTH)) + " " +
        std::to_string(static_cast<int>(cell.y * CELL_HEIGHT)));
  }

  // The window's pixels as the X server holds them.
  sf::Image capture() const { return zp_test::shownPixels(p_display, std::stoul(window), 1024, 768); }

  // Pixels of exactly this colour in a block of cells.
  static int count(const sf::Image& image, int x0, int y0, int x1, int y1, sf::Color color) {
    int n = 0;
    for (int y = static_cast<int>(y0 * CELL_HEIGHT); y < static_cast<int>((y1 + 1) * CELL_HEIGHT); y++)
      for (int x = static_cast<int>(x0 * CELL_WIDTH); x < static_cast<int>((x1 + 1) * CELL_WIDTH); x++) {
        sf::Color p = image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
        if (p.r == color.r && p.g == color.g && p.b == color.b) n++;
      }
    return n;
  }
  // The fails panel's "0/3", green: a game is in play.
  bool playing() const { return count(capture(), 12, 1, 14, 1, sf::Color::Green) > 20; }
  // The bag's three rows, which change when an item goes in.
  std::vector<sf::Color> bagRows() const {
    sf::Image image = capture();
    std::vector<sf::Color> pixels;
    for (unsigned y = 6 * 32; y < 9 * 32; y++)
      for (unsigned x = 35 * 12.8; x < 47 * 12.8; x++) pixels.push_back(image.getPixel(x, y));
    return pixels;
  }

  void screenshot(const std::string& name) const { EXPECT_TRUE(capture().saveToFile(screenshot_dir + "/" + name)); }

  // The log's messages, and the step count each was written at.
  std::vector<std::pair<int, std::string>> log() const {
    std::vector<std::pair<int, std::string>> result;
    std::ifstream in(log_path);
    std::string line;
    while (std::getline(in, line)) {
      if (line.size() < 14) continue;
      size_t end = line.find(' ', 9 + line.substr(9).find_first_not_of(' '));
      if (end == std::string::npos) continue;
      result.emplace_back(std::atoi(line.substr(9, end - 9).c_str()), line.substr(end + 1));
    }
    return result;
  }
  int countLogged(const std::string& message) const {
    int n = 0;
    for (const auto& entry : log())
      if (entry.second == message) n++;
    return n;
  }
  // The step count of the n-th line with this message, or -1.
  int stepOf(const std::string& message, int n = 1) const {
    for (const auto& entry : log())
      if (entry.second == message && --n == 0) return entry.first;
    return -1;
  }

  // Carries one item from its bin into the bag until `done` confirms it went in;
  // a step that misses the button is tried again. Takes a screenshot mid-way
  // when a name is given.
  bool carry(int item, const std::function<bool()>& done, const std::string& shot = "") {
    for (int attempt = 0; attempt < 3; attempt++) {
      moveTo(BINS[item]);
      pause(400);
      xdo("mousedown 1");
      pause(400);
      if (!shot.empty() && attempt == 0) {
        moveTo({(BINS[item].x + BAG.x) / 2, (BINS[item].y + BAG.y) / 2});
        pause(400);
        screenshot(shot);
      }
      moveTo(BAG);
      pause(400);
      xdo("mouseup 1");
      pause(400);
      moveTo(AWAY);
      if (waitFor(done, 5)) return true;
    }
    return false;
  }

  // A bag of three items that is not the order: three times the same item.
  void fillWrongly(int fails_before) {
    const std::string line = "Order filled incorrectly... -1 point! New score: 0";
    const int lines_before = countLogged(line);
    for (int i = 0; i < 3; i++) {
      std::vector<sf::Color> before = bagRows();
      auto went_in = i < 2 ? std::function<bool()>([&] { return bagRows() != before; })
                           : std::function<bool()>([&] { return countLogged(line) > lines_before; });
      ASSERT_TRUE(carry(APPLE_BIN, went_in)) << "fail " << fails_before + 1 << ", item " << i + 1;
    }
  }

  static constexpr int APPLE_BIN = 0;

  std::string display_name;
  Display* p_display = nullptr;
  pid_t xvfb = -1;
  pid_t game = -1;
  bool game_exited = false;
  std::string window;
  std::string game_dir;
  std::string log_path;
  std::string screenshot_dir;
};

}  // namespace

TEST_F(EndToEnd, PlaysFromTheSplashToGameOverAndBackThenQuits) {
  launch();
  const std::string lost = "You lost!";

  // The splash: the green name, then the blue insect; a key skips the rest.
  // Most of the insect is in view once its head is above row 18.
  ASSERT_TRUE(waitFor([&] { return count(capture(), 0, 0, 79, 17, sf::Color::Blue) > 50; }, 90, 200))
      << "the insect never showed";
  screenshot("splash.png");
  key("space");
  const std::string first_load = "RM::loadSprite(): Loading sprite 'sprites/game-start.txt'.";
  ASSERT_TRUE(waitFor([&] { return countLogged(first_load) == 1; }, 30));
  EXPECT_LT(stepOf(first_load), 89) << "the splash ran to its end";

  // The start screen; P starts a game.
  pause(1500);
  EXPECT_FALSE(playing());
  screenshot("start-screen.png");
  key("p");
  ASSERT_TRUE(waitFor([&] { return playing(); }, 30)) << "P did not start a game";

  // The first order, carried in item by item, scores.
  const std::vector<std::vector<int>> orders = ordersFromSeed(SEED, 5);
  const std::string correct = "Order filled correctly... +1 point! New score: 1";
  for (int i = 0; i < 3; i++) {
    std::vector<sf::Color> before = bagRows();
    auto went_in = i < 2 ? std::function<bool()>([&] { return bagRows() != before; })
                         : std::function<bool()>([&] { return countLogged(correct) == 1; });
    ASSERT_TRUE(carry(orders[0][i], went_in, i == 0 ? "play.png" : "")) << "item " << i + 1;
  }

  // Three wrong bags lose the game.
  for (int fail = 0; fail < 3; fail++) fillWrongly(fail);
  ASSERT_TRUE(waitFor([&] { return countLogged(lost) == 1; }, 10));
  pause(1000);
  EXPECT_FALSE(playing());
  screenshot("game-over.png");
  // Keys do nothing on the game-over screen ...
  key("p");
  pause(1000);
  EXPECT_FALSE(playing());
  // ... until its 300 steps are over and the start screen takes P again.
  ASSERT_TRUE(waitFor(
      [&] {
        key("p");
        return waitFor([&] { return playing(); }, 1.5);
      },
      150, 0))
      << "the start screen did not come back";

  // The second game's first order is the next one drawn; lose this game too.
  for (int i = 0; i < 3; i++) {
    std::vector<sf::Color> before = bagRows();
    auto went_in = i < 2 ? std::function<bool()>([&] { return bagRows() != before; })
                         : std::function<bool()>([&] { return countLogged(correct) == 2; });
    ASSERT_TRUE(carry(orders[4][i], went_in)) << "second game, item " << i + 1;
  }
  EXPECT_GT(stepOf(correct, 2) - stepOf(lost), 300);
  for (int fail = 0; fail < 3; fail++) fillWrongly(fail);
  ASSERT_TRUE(waitFor([&] { return countLogged(lost) == 2; }, 10));

  // Q on the start screen ends the program.
  int status = -1;
  ASSERT_TRUE(waitFor(
      [&] {
        key("q");
        return waitFor([&] { return waitpid(game, &status, WNOHANG) == game; }, 1.5);
      },
      150, 0))
      << "Q did not end the program";
  game_exited = true;
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::vector<std::pair<int, std::string>> lines = log();
  ASSERT_GE(lines.size(), 3u);
  bool stopped = false;
  for (size_t i = lines.size() - 3; i < lines.size(); i++)
    stopped = stopped || lines[i].second == "** Game engine stopped **";
  EXPECT_TRUE(stopped);
}

// The player looks at the terminal the game was started from: the reason is
// there too, and the exit status says it failed.
TEST_F(EndToEnd, AnEngineThatCannotStartSaysWhyOnStandardErrorAndExitsWithOne) {
  std::string config = zp_test::readFile(game_dir + "/zp-config.txt");
  config.replace(config.find("window_horizontal_pixels:1024"), 29, "window_horizontal_pixels:0");
  std::ofstream(game_dir + "/zp-config.txt", std::ios::trunc) << config;
  const std::string err_path = game_dir + "/stderr.txt";
  game = zp_test::spawnGame(game_dir, {"DISPLAY=" + display_name, "ALSOFT_DRIVERS=null"}, err_path);
  int status = -1;
  ASSERT_TRUE(waitFor([&] { return waitpid(game, &status, WNOHANG) == game; }, 60));
  game_exited = true;
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string reason =
      "DisplayManager::startUp(): Error! Window of 0 x 768 pixels and 80 x 24 characters not valid.";
  EXPECT_EQ(countLogged(reason), 1);
  EXPECT_EQ(countLogged("Error starting game manager!"), 1);
  EXPECT_EQ(countLogged("** Game engine stopped **"), 1);
  for (const auto& entry : log()) EXPECT_EQ(entry.second.find("RM::loadSprite()"), std::string::npos);
  EXPECT_EQ(zp_test::readFile(err_path),
            "Zephel could not start: " + reason + " (more in the log file 'zephel.log')\n");
}

// A game whose font went missing plays in the font the set-up installs.
TEST_F(EndToEnd, AMissingFontIsReplacedByTheInstalledOneWithAWarning) {
  fs::remove(game_dir + "/zp-font.ttf");
  launch();
  ASSERT_TRUE(waitFor([&] { return countLogged("RM::loadSprite(): Sprite 'item-milk' loaded.") == 1; }, 60));
  EXPECT_EQ(countLogged("DisplayManager::startUp(): Warning! Unable to load font from file 'zp-font.ttf'. Using "
                        "'/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf'."),
            1);
  EXPECT_EQ(countLogged("Error starting game manager!"), 0);
}
