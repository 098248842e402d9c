// Each example played in a real terminal, unchanged: tmux runs it with
// ZEPHEL_DISPLAY=terminal from a copy of its run directory, types its keys
// and reads the screen back; Escape must end it with status 0 and the
// terminal as it was before.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <zephel/core/utf8.h>

#include "LogCapture.h"
#include "Loopback.h"
#include "TerminalFixture.h"
#include "Tmux.h"
#include "Wait.h"

namespace {

using zp_test::pause;
using zp_test::waitFor;

namespace fs = std::filesystem;
using zp_test::Tmux;

// A line of the screen as its code points, one a cell (none of the games
// shown here draws a wide character).
std::u32string codePoints(const std::string& line) {
  std::u32string out;
  size_t bad = 0;
  return zp::decodeUtf8(line, out, bad) ? out : std::u32string();
}

// The character at a cell of the screen, or 0 off it.
char32_t at(const Tmux& tmux, int column, int row) {
  std::istringstream in(tmux.capture());
  std::string line;
  for (int r = 0; std::getline(in, line); r++) {
    if (r != row) continue;
    const std::u32string cells = codePoints(line);
    return column < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(column)] : U' ';
  }
  return 0;
}

// Where the first ch on the screen is, as {column, row}, or {-1, -1}.
std::pair<int, int> find(const Tmux& tmux, char32_t ch) {
  std::istringstream in(tmux.capture());
  std::string line;
  for (int r = 0; std::getline(in, line); r++) {
    const size_t c = codePoints(line).find(ch);
    if (c != std::u32string::npos) return {static_cast<int>(c), r};
  }
  return {-1, -1};
}

class ExampleTerminal : public zp_test::TerminalFixture {
 protected:
  // A copy of the example's run directory for the program to run in.
  static std::string copyExample(const std::string& example, const std::string& dir) {
    const char* examples_dir = std::getenv("ZP_EXAMPLES_DIR");
    if (examples_dir == nullptr) return "";
    fs::remove_all(dir);
    fs::copy(std::string(examples_dir) + "/" + example + "/run", dir, fs::copy_options::recursive);
    // A game played in the build's run directory leaves its save there: not the test's.
    fs::remove(dir + "/delve.sav");
    return dir;
  }

  void launchExample(const std::string& example, const std::vector<std::string>& args = {}) {
    ASSERT_FALSE(copyExample(example, run_dir).empty()) << "ZP_EXAMPLES_DIR is not set";
    std::vector<std::string> argv = {run_dir + "/" + example};
    argv.insert(argv.end(), args.begin(), args.end());
    launch(argv, 80, 24);
  }

  // Types the key until the screen shows what it should, a few times at most:
  // the first key may end the splash instead.
  static bool keyUntil(const Tmux& tmux, const std::string& key, const std::function<bool()>& shown) {
    for (int attempt = 0; attempt < 5; attempt++) {
      if (shown()) return true;
      tmux.keys({key});
      if (waitFor(shown, 3)) return true;
    }
    return false;
  }

  static void expectEndsGivenBack(const Tmux& tmux) {
    int status = -1;
    ASSERT_TRUE(tmux.waitForExit(60, status)) << tmux.capture();
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(tmux.settingsBefore().empty());
    EXPECT_EQ(tmux.settingsAfter(), tmux.settingsBefore());
    EXPECT_EQ(tmux.modes(), zp_test::TERMINAL_GIVEN_BACK);
  }
};

TEST_F(ExampleTerminal, HelloWalksTheHeroWithTheArrowsAndEscapeGivesTheTerminalBack) {
  launchExample("hello");
  ASSERT_TRUE(p_tmux->waitForText("Arrows walk - Escape quits", 60)) << p_tmux->capture();
  // The hero starts at (20, 8); the room's corner is (10, 3).
  ASSERT_TRUE(waitFor([&] { return at(*p_tmux, 20, 8) == '@'; }, 30)) << p_tmux->capture();
  EXPECT_EQ(at(*p_tmux, 10, 3), '#');
  ASSERT_TRUE(keyUntil(*p_tmux, "Right", [&] { return at(*p_tmux, 21, 8) == '@'; })) << p_tmux->capture();
  for (const char* key : {"Right", "Right", "Down", "Down"}) {
    p_tmux->keys({key});
    pause(300);
  }
  EXPECT_TRUE(waitFor([&] { return at(*p_tmux, 23, 10) == '@'; }, 10)) << p_tmux->capture();
  EXPECT_EQ(at(*p_tmux, 20, 8), ' ');
  EXPECT_TRUE(p_tmux->waitForText("Steps 5", 5)) << p_tmux->capture();
  p_tmux->keys({"Escape"});
  expectEndsGivenBack(*p_tmux);
}

TEST_F(ExampleTerminal, HelloShowsTheNameTypedBelowTheRoom) {
  launchExample("hello");
  ASSERT_TRUE(p_tmux->waitForText("Arrows walk - Escape quits", 60)) << p_tmux->capture();
  ASSERT_TRUE(p_tmux->waitForText("Name: _", 10)) << p_tmux->capture();
  p_tmux->type("Ana Li");
  ASSERT_TRUE(p_tmux->waitForText("Name: Ana Li_", 10)) << p_tmux->capture();
  // Below the room's bottom wall, from its left corner.
  EXPECT_EQ(at(*p_tmux, 10, 21), 'N');
  p_tmux->keys({"BSpace"});
  pause(200);
  p_tmux->keys({"BSpace"});
  EXPECT_TRUE(p_tmux->waitForText("Name: Ana _", 10)) << p_tmux->capture();
  p_tmux->keys({"Escape"});
  expectEndsGivenBack(*p_tmux);
}

TEST_F(ExampleTerminal, ChaseShowsItsMazeAndWalksThePlayer) {
  launchExample("chase");
  ASSERT_TRUE(p_tmux->waitForText("Coins 21", 60)) << p_tmux->capture();
  // The maze of 41 columns from column 19, row 2, in line drawing; the
  // player, '@', at (42, 11).
  ASSERT_TRUE(waitFor([&] { return at(*p_tmux, 19, 2) == U'\u250C'; }, 5)) << p_tmux->capture();
  EXPECT_EQ(at(*p_tmux, 59, 2), U'\u2510');
  EXPECT_EQ(at(*p_tmux, 19, 20), U'\u2514');
  EXPECT_EQ(at(*p_tmux, 20, 2), U'\u2500');
  ASSERT_TRUE(waitFor([&] { return at(*p_tmux, 42, 11) == '@'; }, 30)) << p_tmux->capture();
  EXPECT_EQ(at(*p_tmux, 19, 3), U'\u2502');
  EXPECT_EQ(at(*p_tmux, 20, 3), 'o');
  EXPECT_NE(find(*p_tmux, 'G').first, -1) << "no guard";
  EXPECT_TRUE(keyUntil(*p_tmux, "Left", [&] { return at(*p_tmux, 41, 11) == '@'; })) << p_tmux->capture();
  p_tmux->keys({"Escape"});
  expectEndsGivenBack(*p_tmux);
}

// delve's log, one message a line, as its run directory has it.
std::vector<std::string> delveLog(const std::string& dir) {
  std::vector<std::string> lines;
  std::ifstream in(dir + "/delve.log");
  std::string line;
  while (std::getline(in, line))
    if (line.size() >= 14) lines.push_back(line.substr(14));
  return lines;
}

bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(ExampleTerminal, DelveWalksThePlayerAndPlaysOnFromItsSaveNextTime) {
  launchExample("delve");
  ASSERT_TRUE(p_tmux->waitForText("Depth 1   HP 20/20", 60)) << p_tmux->capture();
  const std::pair<int, int> start = find(*p_tmux, '@');
  ASSERT_NE(start.first, -1) << p_tmux->capture();
  // Every level has a way out of the start: one of the arrows walks.
  std::pair<int, int> now = start;
  for (const char* key : {"Left", "Right", "Up", "Down"}) {
    p_tmux->keys({key});
    if (waitFor([&] { return (now = find(*p_tmux, '@')) != start; }, 2)) break;
  }
  ASSERT_NE(now, start) << p_tmux->capture();
  p_tmux->keys({"Escape"});
  expectEndsGivenBack(*p_tmux);
  const std::string save = zp_test::readFile(run_dir + "/delve.sav");
  EXPECT_NE(save.find(",x:" + std::to_string(now.first) + ",y:" + std::to_string(now.second) + ","),
            std::string::npos)
      << save;

  // Started again in the same folder: the player stands where it was left.
  const std::string again_session = zp_test::tempDir() + "/again-tmux";
  fs::create_directories(again_session);
  Tmux again(again_session, 80, 24);
  ASSERT_TRUE(again.start({run_dir + "/delve"}, run_dir, terminalEnvironment({})));
  EXPECT_TRUE(waitFor([&] { return find(again, '@') == now; }, 60)) << again.capture();
  EXPECT_TRUE(hasLine(delveLog(run_dir), "Delve: Loaded 'delve.sav': depth 1."));
  again.keys({"Escape"});
  expectEndsGivenBack(again);
}

TEST_F(ExampleTerminal, DelveRefusesADamagedSaveWithOneLineAndStartsANewGame) {
  ASSERT_FALSE(copyExample("delve", run_dir).empty()) << "ZP_EXAMPLES_DIR is not set";
  std::ofstream(run_dir + "/delve.sav") << "delve_save:1,depth:0,";
  launch({run_dir + "/delve"}, 80, 24);
  ASSERT_TRUE(p_tmux->waitForText("Depth 1   HP 20/20", 60)) << p_tmux->capture();
  EXPECT_TRUE(hasLine(delveLog(run_dir), "Delve: Error! Save 'delve.sav' refused: 'depth' is 0, not from 1 to 99."));
  p_tmux->keys({"Escape"});
  expectEndsGivenBack(*p_tmux);
  // The new game took the damaged save's place.
  EXPECT_EQ(zp_test::readFile(run_dir + "/delve.sav").rfind("delve_save:1,depth:1,", 0), 0u);
}

TEST_F(ExampleTerminal, DuelsTwoSidesInTwoTerminalsConnectAndShowEachOther) {
  // A port free a moment ago, on the loopback interface only.
  const int free_port = zp_test::freePort();
  ASSERT_GT(free_port, 0);
  const std::string port = std::to_string(free_port);

  launchExample("duel", {"--serve", port});
  // The client asks once and ends if nobody listens: it starts once the server does.
  ASSERT_TRUE(p_tmux->waitForText("Waiting for a rival on port " + port, 60)) << p_tmux->capture();
  const std::string client_dir = copyExample("duel", zp_test::tempDir() + "/client-run");
  const std::string client_session = zp_test::tempDir() + "/client-tmux";
  fs::create_directories(client_session);
  Tmux client(client_session, 80, 24);
  ASSERT_TRUE(
      client.start({client_dir + "/duel", "--connect", "127.0.0.1", port}, client_dir, terminalEnvironment({})));
  Tmux& server = *p_tmux;

  // Both fighters on both screens: S at (20, 12), C at (60, 12).
  for (Tmux* p_side : {&server, &client}) {
    ASSERT_TRUE(p_side->waitForText("Duel on!", 60)) << p_side->capture();
    EXPECT_TRUE(waitFor([&] { return at(*p_side, 20, 12) == 'S' && at(*p_side, 60, 12) == 'C'; }, 30))
        << p_side->capture();
  }
  // Each walks its own figure; both screens show both moves.
  EXPECT_TRUE(keyUntil(server, "Right", [&] { return at(server, 21, 12) == 'S'; })) << server.capture();
  EXPECT_TRUE(keyUntil(client, "Up", [&] { return at(client, 60, 11) == 'C'; })) << client.capture();
  for (Tmux* p_side : {&server, &client})
    EXPECT_TRUE(waitFor(
        [&] { return find(*p_side, 'S') == std::make_pair(21, 12) && find(*p_side, 'C') == std::make_pair(60, 11); },
        15))
        << p_side->capture();

  client.keys({"Escape"});
  expectEndsGivenBack(client);
  // The server sees its rival leave and waits for a new one until Escape.
  pause(1000);
  server.keys({"Escape"});
  expectEndsGivenBack(server);
}

}  // namespace
