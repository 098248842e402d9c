// Plays the real program in a real terminal: tmux runs it, types its keys and
// mouse reports, and reads its screen back; the terminal must come back as it
// was however the program ends.
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "Spawn.h"
#include "Tmux.h"
#include "Wait.h"

namespace {

using zp_test::pause;
using zp_test::waitFor;

namespace fs = std::filesystem;
using zp_test::Tmux;

const std::string GIVEN_BACK = "screen:main mouse:off cursor:on keypad:off";
const std::string START_SCREEN = "P : play        Q : quit";

struct Cell {
  int column, row;
};

// The bins by item, the bag and a place where nothing is, as the game lays
// them out on 24 rows; the names the game gives the items.
const Cell BINS[7] = {{21, 15}, {40, 15}, {58, 15}, {12, 20}, {31, 20}, {49, 20}, {67, 20}};
const Cell BAG = {40, 7};
const Cell AWAY = {70, 11};
const char* const NAMES[7] = {"Apples", "Bread", "Carrots", "Cheese", "Eggs", "Fish", "Milk"};

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) result.push_back(line);
  return result;
}

class TerminalGame : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* binary_dir = std::getenv("ZP_BINARY_DIR");
    ASSERT_NE(binary_dir, nullptr);
    program = std::string(binary_dir) + "/zephel";
    game_dir = zp_test::copyRunDir("frame_time:33,\nlogfile:zephel.log,\n");
    ASSERT_FALSE(game_dir.empty()) << "the game's run directory could not be copied";
    session_dir = zp_test::tempDir() + "/tmux";
    fs::create_directories(session_dir);
    log_path = game_dir + "/zephel.log";
  }

  // Starts the game in a terminal of this size, with the display chosen by the
  // environment; extra settings added to env.
  void launch(int columns, int rows, std::vector<std::string> env = {}) {
    p_tmux.reset(new Tmux(session_dir, columns, rows));
    env.push_back("ZEPHEL_DISPLAY=terminal");
    env.push_back("ALSOFT_DRIVERS=null");
    const char* preload = std::getenv("ZP_GAME_PRELOAD");
    if (preload != nullptr && *preload != '\0') env.push_back(std::string("LD_PRELOAD=") + preload);
    const char* lsan = std::getenv("LSAN_OPTIONS");
    if (lsan != nullptr) env.push_back(std::string("LSAN_OPTIONS=") + lsan);
    ASSERT_TRUE(p_tmux->start({program}, game_dir, env)) << "tmux did not start";
  }

  // Skips the splash and waits for the start screen.
  void toStartScreen() {
    ASSERT_TRUE(waitFor(
        [&] {
          p_tmux->keys({"Space"});
          return p_tmux->waitForText(START_SCREEN, 1);
        },
        90))
        << p_tmux->capture();
  }

  bool playing() const { return p_tmux->capture().find("FAILS:") != std::string::npos; }

  // The three items of the order sheet, read off the screen.
  std::vector<int> order() const {
    std::vector<int> items;
    const std::vector<std::string> screen = lines(p_tmux->capture());
    for (int row = 6; row <= 8 && row < static_cast<int>(screen.size()); row++) {
      const std::string sheet = screen[row].substr(0, 22);
      for (int item = 0; item < 7; item++)
        if (sheet.find(std::string("|- ") + NAMES[item]) != std::string::npos) items.push_back(item);
    }
    return items;
  }

  // The bag's three rows.
  std::string bag() const {
    const std::vector<std::string> screen = lines(p_tmux->capture());
    std::string rows;
    for (int row = 6; row <= 8 && row < static_cast<int>(screen.size()); row++)
      rows += screen[row].size() > 30 ? screen[row].substr(30, 14) + "\n" : "\n";
    return rows;
  }

  // Drags one item from its bin into the bag, as a player's mouse would:
  // onto the bin, press, drag half-way and onto the bag, release, and away.
  void carry(int item) const {
    const Cell from = BINS[item];
    p_tmux->mouse(Tmux::MOVE, from.column, from.row);
    pause(150);
    p_tmux->mouse(Tmux::PRESS, from.column, from.row);
    pause(250);
    p_tmux->mouse(Tmux::DRAG, (from.column + BAG.column) / 2, (from.row + BAG.row) / 2);
    pause(150);
    p_tmux->mouse(Tmux::DRAG, BAG.column, BAG.row);
    pause(250);
    p_tmux->mouse(Tmux::RELEASE, BAG.column, BAG.row);
    pause(250);
    p_tmux->mouse(Tmux::MOVE, AWAY.column, AWAY.row);
    pause(150);
  }

  std::vector<std::string> log() const { return zp_test::logMessages(log_path); }
  int countLogged(const std::string& message) const {
    int n = 0;
    for (const std::string& line : log())
      if (line == message) n++;
    return n;
  }

  // Keeps a screen for the record, beside the window's screenshots.
  void keepScreen(const std::string& name) const {
    const char* binary_dir = std::getenv("ZP_BINARY_DIR");
    const std::string dir = std::string(binary_dir) + "/screenshots";
    fs::create_directories(dir);
    std::ofstream(dir + "/" + name) << p_tmux->capture();
  }

  void expectGivenBack() const {
    EXPECT_FALSE(p_tmux->settingsBefore().empty());
    EXPECT_EQ(p_tmux->settingsAfter(), p_tmux->settingsBefore());
    EXPECT_EQ(p_tmux->modes(), GIVEN_BACK);
  }

  std::string program;
  std::string game_dir;
  std::string session_dir;
  std::string log_path;
  std::unique_ptr<Tmux> p_tmux;
};

}  // namespace

TEST_F(TerminalGame, IsPlayedWithKeysAndMouseFromTheStartScreenToGameOverAndQuits) {
  launch(80, 24);
  toStartScreen();
  EXPECT_EQ(p_tmux->modes(), "screen:alternate mouse:on cursor:off keypad:on");
  keepScreen("terminal-start-screen.txt");

  p_tmux->keys({"p"});
  ASSERT_TRUE(waitFor([&] { return playing(); }, 10)) << p_tmux->capture();
  EXPECT_TRUE(p_tmux->waitForText("FAILS: 0/3", 5));
  EXPECT_TRUE(p_tmux->waitForText("SCORE: 0", 5));

  // The first order, carried in item by item: each lands in the bag.
  std::vector<int> items;
  ASSERT_TRUE(waitFor(
      [&] {
        items = order();
        return items.size() == 3;
      },
      5))
      << p_tmux->capture();
  for (size_t i = 0; i < items.size(); i++) {
    const std::string before = bag();
    carry(items[i]);
    if (i < 2) {
      ASSERT_TRUE(waitFor([&] { return bag().find(NAMES[items[i]]) != std::string::npos; }, 5))
          << "item " << i + 1 << " not in the bag:\n"
          << p_tmux->capture();
      EXPECT_NE(bag(), before);
    }
    if (i == 0) keepScreen("terminal-play.txt");
  }
  ASSERT_TRUE(p_tmux->waitForText("SCORE: 1", 5)) << p_tmux->capture();

  // Three bags of the same item three times are three fails: the shop closes.
  for (int fail = 1; fail <= 3; fail++) {
    for (int i = 0; i < 3; i++) carry(0);
    const std::string shown = fail < 3 ? "FAILS: " + std::to_string(fail) + "/3" : "The shop is closed";
    ASSERT_TRUE(p_tmux->waitForText(shown, 10)) << p_tmux->capture();
  }
  EXPECT_TRUE(p_tmux->waitForText("The shop is closed for today.", 5)) << p_tmux->capture();
  keepScreen("terminal-game-over.txt");

  // The start screen comes back after the game-over screen; Q quits.
  ASSERT_TRUE(p_tmux->waitForText(START_SCREEN, 30)) << p_tmux->capture();
  p_tmux->keys({"q"});
  int status = -1;
  ASSERT_TRUE(p_tmux->waitForExit(30, status)) << p_tmux->capture();
  EXPECT_EQ(status, 0) << p_tmux->capture();
  expectGivenBack();
  EXPECT_EQ(countLogged("Order filled correctly... +1 point! New score: 1"), 1);
  EXPECT_EQ(countLogged("** Game engine stopped **"), 1);
}

TEST_F(TerminalGame, IsGivenBackWhenTheGameEndsByASignal) {
  // How the signal comes: typed (the terminal's interrupt key) or sent.
  // SIGINT and SIGTERM end the game as a closed window does: the game shuts
  // down, closes its log and exits as after a game; the others end it at once.
  const struct {
    const char* name;
    int signal_number;
    bool typed;
    bool shuts_down;
  } cases[] = {
      {"SIGTERM", SIGTERM, false, true},
      {"SIGINT from Ctrl-C", SIGINT, true, true},
      {"SIGHUP", SIGHUP, false, false},
      {"SIGSEGV", SIGSEGV, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(session_dir);
    fs::create_directories(session_dir);
    launch(80, 24);
    toStartScreen();
    if (c.typed) {
      p_tmux->keys({"C-c"});
    } else {
      ASSERT_GT(p_tmux->programPid(), 0);
      kill(p_tmux->programPid(), c.signal_number);
    }
    int status = -1;
    ASSERT_TRUE(p_tmux->waitForExit(30, status));
    const std::string stopped =
        "InputManager::getInput(): Stopped by signal " + std::to_string(c.signal_number) + ". Setting game over.";
    if (c.shuts_down) {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(countLogged(stopped), 1);
      EXPECT_EQ(countLogged("** Game engine stopped **"), 1);
    } else if (c.signal_number == SIGSEGV) {
      // Ended by the report of a crash that a sanitizer prints before ending
      // the process itself, or by the signal.
      EXPECT_NE(status, 0);
    } else {
      EXPECT_EQ(status, 128 + c.signal_number);
      EXPECT_EQ(countLogged("** Game engine stopped **"), 0);
    }
    expectGivenBack();
    p_tmux.reset();
  }
}

TEST_F(TerminalGame, ASmallTerminalShowsWhatFitsAndSaysSoAndAResizeIsFollowed) {
  launch(60, 20);
  ASSERT_TRUE(waitFor(
      [&] {
        p_tmux->keys({"Space"});
        return p_tmux->waitForText("P : play", 1);
      },
      90))
      << p_tmux->capture();
  EXPECT_EQ(countLogged("DisplayManager::startUp(): Warning! Terminal of 60 x 20 characters is smaller than 80 x 24. "
                        "Showing what fits."),
            1);
  p_tmux->keys({"p"});
  ASSERT_TRUE(waitFor([&] { return playing(); }, 10)) << p_tmux->capture();
  // The bins stand on the rows of a 20-row screen; those right of column 60
  // are cut off.
  EXPECT_TRUE(p_tmux->waitForText("Apples", 5)) << p_tmux->capture();

  // Grown, the screen and the world's view take the new size; the play
  // field, laid out before, stays where it was.
  p_tmux->resize(100, 30);
  ASSERT_TRUE(waitFor(
      [&] { return countLogged("DisplayManager::updateTerminalSize(): Terminal now 100 x 30 characters.") == 1; }, 10));
  ASSERT_TRUE(p_tmux->waitForText("Milk", 5)) << p_tmux->capture();
  const std::vector<std::string> screen = lines(p_tmux->capture());
  ASSERT_EQ(screen.size(), 30u);
  p_tmux->resize(40, 10);
  ASSERT_TRUE(waitFor(
      [&] { return countLogged("DisplayManager::updateTerminalSize(): Terminal now 40 x 10 characters.") == 1; }, 10));
  EXPECT_EQ(countLogged("DisplayManager::updateTerminalSize(): Warning! Terminal of 40 x 10 characters is smaller "
                        "than 80 x 24. Showing what fits."),
            1);
  pause(500);
  ASSERT_GT(p_tmux->programPid(), 0);
  EXPECT_EQ(kill(p_tmux->programPid(), 0), 0) << "the game is gone";
  kill(p_tmux->programPid(), SIGTERM);
  int status = -1;
  ASSERT_TRUE(p_tmux->waitForExit(30, status));
  EXPECT_EQ(status, 0);
  expectGivenBack();
}

TEST_F(TerminalGame, AnUnknownTerminalTypeIsReportedAndLeavesTheTerminalAlone) {
  launch(80, 24, {"TERM=nosuchterminal"});
  int status = -1;
  ASSERT_TRUE(p_tmux->waitForExit(60, status)) << p_tmux->capture();
  EXPECT_EQ(status, 1);
  const std::string reason = "TerminalDisplay::open(): Unable to open terminal: unknown terminal type 'nosuchterminal'.";
  EXPECT_EQ(countLogged(reason), 1);
  EXPECT_EQ(countLogged("Error starting game manager!"), 1);
  EXPECT_EQ(countLogged("** Game engine stopped **"), 1);
  // The reason is on the screen the player started the game from, its long
  // line wrapped at the pane's edge.
  std::string screen = p_tmux->capture();
  screen.erase(std::remove(screen.begin(), screen.end(), '\n'), screen.end());
  EXPECT_NE(screen.find("Zephel could not start: " + reason + " (more in the log file 'zephel.log')"),
            std::string::npos)
      << p_tmux->capture();
  expectGivenBack();
}

TEST_F(TerminalGame, WithoutATerminalTheGameSaysSoAndExitsWithOne) {
  // Standard input and output are the test's pipes and files, not a terminal.
  const pid_t game = zp_test::spawnGame(game_dir, {"ZEPHEL_DISPLAY=terminal", "ALSOFT_DRIVERS=null"});
  ASSERT_GT(game, 0);
  int status = -1;
  ASSERT_TRUE(waitFor([&] { return waitpid(game, &status, WNOHANG) == game; }, 60));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(countLogged("DisplayManager::startUp(): Unable to open terminal: standard input and output are not a "
                        "terminal."),
            1);
  EXPECT_EQ(countLogged("Error starting game manager!"), 1);
}
