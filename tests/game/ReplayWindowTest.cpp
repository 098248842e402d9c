// Games played on a virtual X display of their own with real X input (XTest),
// recorded, then replayed: headless, where the replay must come out with the
// same game lines at the same steps, and in a window, where it plays at the
// frame rate and ignores the player.
// Also the real program given replay files that are damaged.
//
// Each game is one row of games() below: its program, its configuration, how
// a player plays it to its end, how a player plays a little of it before
// closing the window, and what a player does to a replay's window. A game
// added there is recorded and replayed by every test here. The grocery game
// and the hello and chase examples are; duel is not, since a replay stops at
// the first network event, which a replay cannot deliver.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "GameLog.h"
#include "LogCapture.h"
#include "Spawn.h"
#include "Wait.h"
#include "XInput.h"

namespace {

using zp_test::pause;
using zp_test::waitFor;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using zp_test::LogLine;
using zp_test::readGameLog;

class Session;

// A game as these tests record and replay it.
struct RecordedGame {
  std::string name;
  // The program, relative to the build's folder, and the folder it runs in.
  std::string program;
  std::string run_dir;
  // Its configuration file; it must raise log_level to 5 or more where the
  // game's deciding lines are diagnostics (sounds started, for one).
  std::string config;
  // The lines that decide how a game went: those beginning with one of these.
  std::vector<std::string> relevant;
  // Plays from the program's start until the program ends by itself.
  std::function<void(Session&)> playToTheEnd;
  // Plays a little of the game; the test then closes the window.
  std::function<void(Session&)> playAWhile;
  // What a player does to a replay's window, which must change nothing.
  std::function<void(Session&)> interfere;
  // The program's exit status when the engine does not start.
  int status_when_start_fails;
};

// The lines of a log that decide the game.
std::vector<LogLine> relevantLines(const RecordedGame& game, const std::string& log_path) {
  std::vector<LogLine> result;
  for (const LogLine& line : readGameLog(log_path))
    for (const std::string& prefix : game.relevant)
      if (line.message.compare(0, prefix.size(), prefix) == 0) {
        result.push_back(line);
        break;
      }
  return result;
}

// A program of the game started in a folder of its own on the test's display.
class Session {
 public:
  Session(const RecordedGame& game, const std::string& dir) : game(game), dir(dir), log_path(dir + "/zephel.log") {}
  ~Session() {
    p_input.reset();
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }

  // Starts the program with env added; false if it could not be started.
  bool start(std::vector<std::string> env) {
    const char* binary_dir = std::getenv("ZP_BINARY_DIR");
    if (binary_dir == nullptr) return false;
    const char* preload = std::getenv("ZP_GAME_PRELOAD");
    if (preload != nullptr && *preload != '\0') env.push_back(std::string("LD_PRELOAD=") + preload);
    env.push_back("ALSOFT_DRIVERS=null");
    pid = zp_test::spawn({std::string(binary_dir) + "/" + game.program}, dir, env);
    return pid > 0;
  }

  // Waits for the program's window and takes hold of it; false if none came.
  bool takeWindow() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr) return false;
    std::string found;
    if (!waitFor(
            [&] {
              found = zp_test::xdotool(display, "search --name '^Zephel$'");
              return !found.empty();
            },
            60, 200))
      return false;
    p_input = std::make_unique<zp_test::XInput>(std::stoul(found.substr(0, found.find('\n'))));
    return p_input->ok() && p_input->focus();
  }

  // Waits for the program to exit; its exit status, or -1 if it did not exit in time.
  int waitExit(double seconds) {
    if (!waitFor([&] { return !running(); }, seconds)) return -1;
    return exit_status;
  }
  // Whether the program still runs; once it has ended, its status is kept.
  bool running() {
    int status = 0;
    if (pid <= 0) return false;
    if (waitpid(pid, &status, WNOHANG) != pid) return true;
    pid = -1;
    exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
  }

  // How many log messages begin with this text.
  int countLogged(const std::string& prefix) const {
    int n = 0;
    for (const LogLine& line : readGameLog(log_path))
      if (line.message.compare(0, prefix.size(), prefix) == 0) n++;
    return n;
  }
  // Waits until more than `before` messages begin with the text.
  bool waitLogged(const std::string& prefix, int before, double seconds) const {
    return waitFor([&] { return countLogged(prefix) > before; }, seconds, 50);
  }

  zp_test::XInput& input() { return *p_input; }
  // The pointer to a cell of the default geometry (12.8 x 32 pixels a cell).
  void moveToCell(float x, float y) {
    p_input->moveTo(static_cast<int>(x * 12.8f), static_cast<int>(y * 32));
    p_input->settle(60);
  }

  const RecordedGame& game;
  std::string dir;
  std::string log_path;
  pid_t pid = -1;
  int exit_status = -1;
  std::unique_ptr<zp_test::XInput> p_input;
};

// --- The grocery game ---------------------------------------------------------

struct Cell {
  float x, y;
};
const Cell BINS[7] = {{21.5f, 15.5f}, {40, 15.5f}, {58.5f, 15.5f}, {12.5f, 20.5f},
                      {31, 20.5f},    {49, 20.5f}, {67.5f, 20.5f}};
const Cell BAG = {40, 7};
const Cell AWAY = {70, 5};
const std::string DROP_BAG = "RM::getSound(): Looking for sound 'drop-bag'.";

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

// The seed the game was given, from its recording's header; 0 if not there yet.
unsigned recordedSeed(const std::string& dir) {
  std::ifstream in(dir + "/game.zpr");
  std::string line;
  while (std::getline(in, line))
    if (line.compare(0, 5, "seed ") == 0) return static_cast<unsigned>(std::atol(line.c_str() + 5));
  return 0;
}

// Skips the splash with a key and starts a game with P.
void groceryStart(Session& s) {
  const std::string start_screen = "RM::loadSprite(): Loading sprite 'sprites/game-start.txt'.";
  ASSERT_TRUE(waitFor(
      [&] {
        s.input().tap("space");
        return s.waitLogged(start_screen, 0, 0.5);
      },
      60, 0))
      << "the splash did not end";
  pause(500);
  ASSERT_TRUE(waitFor(
      [&] {
        s.input().tap("p");
        return s.waitLogged("Music::pause()", 0, 1);
      },
      30, 0))
      << "P did not start a game";
}

// Carries an item from its bin into the bag; a step that misses the button is
// tried again.
void groceryCarry(Session& s, int item) {
  const int before = s.countLogged(DROP_BAG);
  for (int attempt = 0; attempt < 3; attempt++) {
    s.moveToCell(BINS[item].x, BINS[item].y);
    pause(150);
    s.input().buttonDown(1);
    s.input().settle(150);
    s.moveToCell((BINS[item].x + BAG.x) / 2, (BINS[item].y + BAG.y) / 2);
    s.moveToCell(BAG.x, BAG.y);
    pause(150);
    s.input().buttonUp(1);
    s.input().settle(150);
    s.moveToCell(AWAY.x, AWAY.y);
    if (s.waitLogged(DROP_BAG, before, 3)) return;
  }
  FAIL() << "item " << item << " never went into the bag";
}

// A whole game: a correct order, three wrong ones (three apples each), the
// game-over screen's 300 steps, then Q on the start screen.
void groceryPlayToTheEnd(Session& s) {
  groceryStart(s);
  if (::testing::Test::HasFatalFailure()) return;
  const unsigned seed = recordedSeed(s.dir);
  const std::vector<int> order = ordersFromSeed(seed, 1)[0];
  for (int item : order) {
    groceryCarry(s, item);
    if (::testing::Test::HasFatalFailure()) return;
  }
  ASSERT_TRUE(s.waitLogged("Order filled correctly", 0, 5))
      << "the seed's first order was not scored (seed " << seed << ")";
  for (int fail = 0; fail < 3; fail++)
    for (int i = 0; i < 3; i++) {
      groceryCarry(s, 0);
      if (::testing::Test::HasFatalFailure()) return;
    }
  ASSERT_TRUE(s.waitLogged("You lost!", 0, 5));
  // The music comes back with the start screen, 300 steps later.
  const int music = s.countLogged("Music::play()");
  ASSERT_TRUE(s.waitLogged("Music::play()", music, 30)) << "the start screen did not come back";
  ASSERT_TRUE(waitFor(
      [&] {
        s.input().tap("q");
        return !s.running() || waitFor([&] { return !s.running(); }, 1);
      },
      30, 0))
      << "Q did not end the program";
}

// Starts a game and carries one item into the bag.
void groceryPlayAWhile(Session& s) {
  groceryStart(s);
  if (::testing::Test::HasFatalFailure()) return;
  groceryCarry(s, 3);
}

// Keys and drags that would start a game and fill the bag, were they heeded.
void groceryInterfere(Session& s) {
  for (int i = 0; i < 5 && s.running(); i++) {
    s.input().tap("space");
    s.input().tap("p");
    s.moveToCell(BINS[i % 7].x, BINS[i % 7].y);
    s.input().buttonDown(1);
    s.input().settle(100);
    s.moveToCell(BAG.x, BAG.y);
    s.input().buttonUp(1);
    s.input().settle(100);
  }
}

// --- The examples -------------------------------------------------------------

// Taps a key so many times, each a press of its own the game sees.
void tapKey(Session& s, const std::string& key, int times) {
  for (int i = 0; i < times; i++) {
    s.input().tap(key);
    s.input().settle(120);
  }
}

// Arrows and Escape, which would walk and quit, were they heeded.
void examplesInterfere(Session& s) {
  for (int i = 0; i < 4 && s.running(); i++) {
    tapKey(s, "Left", 2);
    tapKey(s, "Up", 2);
    tapKey(s, "Escape", 1);
  }
}

// Skips the engine's splash with a key: the game's own loop is the second.
void skipSplash(Session& s) {
  ASSERT_TRUE(waitFor(
      [&] {
        s.input().tap("space");
        return s.waitLogged("GameManager::run(): starting game loop", 1, 0.5);
      },
      60, 0))
      << "the splash did not end";
  pause(300);
}

// hello: the hero starts at (20, 8); the puddle spans x 28 to 32 on row 15,
// and the room's top wall is row 3.
void helloPlayAWhile(Session& s) {
  skipSplash(s);
  if (::testing::Test::HasFatalFailure()) return;
  tapKey(s, "Down", 7);
  tapKey(s, "Right", 9);
  ASSERT_TRUE(s.waitLogged("Hero::collide(): Splash!", 0, 5)) << "the hero never reached the puddle";
}

void helloPlayToTheEnd(Session& s) {
  helloPlayAWhile(s);
  if (::testing::Test::HasFatalFailure()) return;
  // Up into the top wall, which bumps.
  const int sounds = s.countLogged("Sound::play()");
  tapKey(s, "Up", 13);
  ASSERT_TRUE(s.waitLogged("Sound::play()", sounds, 5)) << "the hero never bumped into the wall";
  ASSERT_TRUE(waitFor(
      [&] {
        s.input().tap("Escape");
        return waitFor([&] { return !s.running(); }, 1);
      },
      20, 0))
      << "Escape did not end the program";
}

// chase: the player starts three cells right of a coin; the guards come.
void chasePlayAWhile(Session& s) {
  skipSplash(s);
  if (::testing::Test::HasFatalFailure()) return;
  tapKey(s, "Left", 3);
  ASSERT_TRUE(s.waitLogged("Sound::play()", 0, 5)) << "the coin was never taken";
}

void chasePlayToTheEnd(Session& s) {
  chasePlayAWhile(s);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(s.waitLogged("ChaseGame::caught()", 0, 60)) << "the guards never caught a player standing still";
  // Another round, caught again, then Escape.
  tapKey(s, "r", 1);
  ASSERT_TRUE(s.waitLogged("ChaseGame::caught()", 1, 60)) << "R did not start a round the guards could win";
  ASSERT_TRUE(waitFor(
      [&] {
        s.input().tap("Escape");
        return waitFor([&] { return !s.running(); }, 1);
      },
      20, 0))
      << "Escape did not end the program";
}

// delve: a few steps each way, then the monsters are waited for; Escape saves
// the game, and the save's line says where the player stood.
void delvePlayAWhile(Session& s) {
  skipSplash(s);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(s.waitLogged("Delve: Depth 1, seed ", 0, 5)) << "no level";
  for (const char* key : {"Left", "Up", "Right", "Down"}) tapKey(s, key, 3);
}

void delvePlayToTheEnd(Session& s) {
  delvePlayAWhile(s);
  if (::testing::Test::HasFatalFailure()) return;
  tapKey(s, "period", 10);
  ASSERT_TRUE(waitFor(
      [&] {
        s.input().tap("Escape");
        return waitFor([&] { return !s.running(); }, 1);
      },
      20, 0))
      << "Escape did not end the program";
  // The level comes from the clock's seed: a monster may start beside the
  // player and win before Escape, and a game that is over keeps no save.
  ASSERT_TRUE(waitFor(
      [&] {
        return s.countLogged("Delve: Saved to 'delve.sav'") > 0 || s.countLogged("Delve: The game is over; no save.") > 0;
      },
      5))
      << "neither a save nor the end of the game on quitting\n"
      << zp_test::readFile(s.log_path);
}

// An example's configuration: the tests find the window by its title and read
// the log by its name.
const std::string EXAMPLE_CONFIG =
    "window_title:Zephel,\nfont_file:zp-font.ttf,\nlogfile:zephel.log,\nrandom_seed:0,\nlog_level:5,\n";

// Where the build staged an example's run directory.
std::string exampleRunDir(const std::string& name) {
  const char* binary_dir = std::getenv("ZP_BINARY_DIR");
  return binary_dir != nullptr ? std::string(binary_dir) + "/examples/" + name + "/run" : "";
}

const std::string GROCERY_CONFIG =
    "window_horizontal_pixels:1024,\nwindow_vertical_pixels:768,\nwindow_horizontal_chars:80,\n"
    "window_vertical_chars:24,\nframe_time:33,\nwindow_title:Zephel,\nfont_file:zp-font.ttf,\n"
    "logfile:zephel.log,\nrandom_seed:0,\nlog_level:5,\n";

std::vector<RecordedGame> games() {
  const char* run_dir = std::getenv("ZP_RUN_DIR");
  return {
      {"grocery",
       "zephel",
       run_dir != nullptr ? run_dir : "",
       GROCERY_CONFIG,
       {"Order filled", "Didn't fill order", "You lost!", "Sound::play()", "Music::", "RM::getSound(", "RM::getMusic(",
        "RM::getSprite(", "InputManager::getInput(): Window close event."},
       groceryPlayToTheEnd,
       groceryPlayAWhile,
       groceryInterfere,
       1},
      {"hello",
       "examples/hello/run/hello",
       exampleRunDir("hello"),
       EXAMPLE_CONFIG,
       {"Hero::", "Sound::play()", "RM::getSound(", "InputManager::getInput(): Window close event."},
       helloPlayToTheEnd,
       helloPlayAWhile,
       examplesInterfere,
       1},
      {"chase",
       "examples/chase/run/chase",
       exampleRunDir("chase"),
       EXAMPLE_CONFIG,
       {"ChaseGame::", "Sound::play()", "RM::getSound(", "InputManager::getInput(): Window close event."},
       chasePlayToTheEnd,
       chasePlayAWhile,
       examplesInterfere,
       1},
      {"delve",
       "examples/delve/run/delve",
       exampleRunDir("delve"),
       EXAMPLE_CONFIG,
       {"Delve: ", "Sound::play()", "InputManager::getInput(): Window close event."},
       delvePlayToTheEnd,
       delvePlayAWhile,
       examplesInterfere,
       1},
  };
}

// Tests are named after the game; its data would make an unreadable name.
void PrintTo(const RecordedGame& game, std::ostream* out) { *out << game.name; }

class RecordAndReplay : public ::testing::TestWithParam<RecordedGame> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(GetParam().run_dir.empty()) << "the tests were not told where the game's folder is";
    // A display of our own, so that nothing else moves the pointer or takes keys.
    const std::string error = zp_test::startPrivateXServer();
    ASSERT_EQ(error, "");
  }

  // A fresh copy of the game's folder with its configuration.
  std::string freshDir(const std::string& name) const {
    const std::string dir = zp_test::tempDir() + "/" + name;
    fs::copy(GetParam().run_dir, dir, fs::copy_options::recursive);
    // A game played in the build's run directory leaves its save there: not the test's.
    fs::remove(dir + "/delve.sav");
    std::ofstream(dir + "/zp-config.txt", std::ios::trunc) << GetParam().config;
    return dir;
  }

  // A little of the game played with real input and recorded to game.zpr in
  // dir; then the window is closed.
  void recordAWhile(const std::string& dir) const {
    Session played(GetParam(), dir);
    ASSERT_TRUE(played.start({"ZEPHEL_RECORD=game.zpr"}));
    ASSERT_TRUE(played.takeWindow()) << "no window";
    GetParam().playAWhile(played);
    if (HasFatalFailure()) return;
    played.input().requestClose();
    ASSERT_EQ(played.waitExit(30), 0);
  }

  // What the sanitizers wrote to files named sanitizer.<pid> in dir.
  static std::string sanitizerReports(const std::string& dir) {
    std::string text;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir))
      if (entry.path().filename().string().compare(0, 10, "sanitizer.") == 0) text += zp_test::readFile(entry.path());
    return text;
  }

  // The loop statistics' mean period, from a log; -1 when absent.
  static double meanPeriod(const std::string& log_path) {
    const std::string prefix = "GameManager::shutDown(): loop: ";
    for (const LogLine& line : readGameLog(log_path)) {
      if (line.message.compare(0, prefix.size(), prefix) != 0) continue;
      const size_t at = line.message.find("mean period ");
      if (at != std::string::npos) return std::atof(line.message.c_str() + at + 12);
    }
    return -1;
  }
  static bool hasLine(const std::string& log_path, const std::string& message) {
    for (const LogLine& line : readGameLog(log_path))
      if (line.message == message) return true;
    return false;
  }
  // The replay's own lines of a log, to show when a test fails.
  static std::string replayLines(const std::string& log_path) {
    std::string text;
    for (const LogLine& line : readGameLog(log_path))
      if (line.message.compare(0, 8, "Replayer") == 0 || line.message.compare(0, 8, "Recorder") == 0)
        text += "  run " + std::to_string(line.run) + " step " + std::to_string(line.step) + ": " + line.message + "\n";
    return text;
  }
  // The last step of the last run of the loop in a log, and that run. The
  // loop's closing line comes after its last pass has been counted.
  static LogLine lastLoopLine(const std::string& log_path) {
    LogLine last{0, 0, ""};
    for (const LogLine& line : readGameLog(log_path))
      if (line.message == "GameManager::run(): end of game loop") last = LogLine{line.run, line.step - 1, ""};
    return last;
  }
};

}  // namespace

TEST_P(RecordAndReplay, AGamePlayedWithRealInputReplaysHeadlessToTheSameLinesAtTheSameSteps) {
  const RecordedGame& game = GetParam();
  const std::string dir = freshDir("played");
  Session played(game, dir);
  const auto played_from = Clock::now();
  ASSERT_TRUE(played.start({"ZEPHEL_RECORD=game.zpr"}));
  ASSERT_TRUE(played.takeWindow()) << "no window";
  game.playToTheEnd(played);
  if (HasFatalFailure()) return;
  ASSERT_EQ(played.waitExit(30), 0);
  const double played_seconds = std::chrono::duration<double>(Clock::now() - played_from).count();
  const std::vector<LogLine> recorded = relevantLines(game, played.log_path);
  ASSERT_FALSE(recorded.empty());

  // No display: the replay runs headless, and the recorded configuration says
  // where its log goes, so it runs in a folder of its own.
  const std::string replay_dir = freshDir("replayed");
  fs::remove(replay_dir + "/zp-config.txt");
  Session replayed(game, replay_dir);
  const auto replayed_from = Clock::now();
  ASSERT_TRUE(replayed.start({"DISPLAY=", "ZEPHEL_REPLAY=" + dir + "/game.zpr", "ZEPHEL_RECORD=again.zpr"}));
  ASSERT_EQ(replayed.waitExit(120), 0);
  const double replayed_seconds = std::chrono::duration<double>(Clock::now() - replayed_from).count();

  EXPECT_TRUE(hasLine(replayed.log_path, "GameManager::startUp(): No display: replaying headless."));
  const std::vector<LogLine> replayed_lines = relevantLines(game, replayed.log_path);
  EXPECT_EQ(replayed_lines, recorded);
  const LogLine end = lastLoopLine(played.log_path);
  EXPECT_TRUE(hasLine(replayed.log_path, "Replayer::endRun(): Replay complete: the game ended at run " +
                                             std::to_string(end.run) + ", step " + std::to_string(end.step) +
                                             ", as recorded."))
      << replayLines(replayed.log_path);
  // Recording the replay gives the recording back, line for line.
  EXPECT_EQ(zp_test::readFile(replay_dir + "/again.zpr"), zp_test::readFile(dir + "/game.zpr"));
  // How much faster than play a replay runs is shown by bench/ReplayBench.cpp;
  // here only for the record.
  std::printf("%s: played %.1f s (%d passes of the loop), replayed headless in %.1f s; %zu deciding lines alike\n",
              game.name.c_str(), played_seconds, end.step, replayed_seconds, recorded.size());
}

TEST_P(RecordAndReplay, AReplayInAWindowPlaysAtTheFrameRateIgnoresThePlayerAndEndsAsTheRecordingDid) {
  const RecordedGame& game = GetParam();
  const std::string dir = freshDir("played");
  recordAWhile(dir);
  if (HasFatalFailure()) return;
  const std::vector<LogLine> recorded = relevantLines(game, dir + "/zephel.log");
  ASSERT_FALSE(recorded.empty());
  std::string recording = zp_test::readFile(dir + "/game.zpr");
  EXPECT_NE(recording.find(" close\n"), std::string::npos) << recording;

  // LeakSanitizer's tracer used to crash now and then at a program's exit
  // ("Tracer caught signal 11", then "LeakSanitizer has encountered a fatal
  // error"): no finding, yet exit status 1. Mesa's worker threads, going away
  // at exit, were behind it, and the tests run without them; should it happen
  // still, a replay is exact, so a leak or an error of the program would come
  // again: after that crash alone, the replay runs once more and must then
  // end cleanly.
  std::unique_ptr<Session> p_replayed;
  for (int attempt = 0; attempt < 2; attempt++) {
    const std::string replay_dir = freshDir("replayed-" + std::to_string(attempt));
    p_replayed = std::make_unique<Session>(game, replay_dir);
    ASSERT_TRUE(p_replayed->start(
        {"ZEPHEL_REPLAY=" + dir + "/game.zpr", "ASAN_OPTIONS=log_path=" + replay_dir + "/sanitizer"}));
    ASSERT_TRUE(p_replayed->takeWindow()) << "a replay with a display shows its window";
    // What a player does to the replay's window changes nothing.
    game.interfere(*p_replayed);
    const int status = p_replayed->waitExit(120);
    const std::string reports = sanitizerReports(replay_dir);
    if (status != 0 && attempt == 0 &&
        reports.find("LeakSanitizer has encountered a fatal error") != std::string::npos &&
        reports.find("ERROR:") == std::string::npos) {
      std::printf("%s: the leak checker's tracer crashed at exit; replaying once more:\n%s", game.name.c_str(),
                  reports.c_str());
      continue;
    }
    ASSERT_EQ(status, 0) << reports;
    break;
  }
  Session& replayed = *p_replayed;

  EXPECT_EQ(relevantLines(game, replayed.log_path), recorded);
  const LogLine end = lastLoopLine(dir + "/zephel.log");
  EXPECT_TRUE(hasLine(replayed.log_path, "Replayer::endRun(): Replay complete: the game ended at run " +
                                             std::to_string(end.run) + ", step " + std::to_string(end.step) +
                                             ", as recorded."))
      << replayLines(replayed.log_path) << zp_test::readFile(dir + "/game.zpr");
  // Paced as the game was: a pass takes its frame time, 33 ms, on average.
  EXPECT_GT(meanPeriod(replayed.log_path), 30.0);
}

// A recorded game killed where it stands (no handler runs, nothing is closed)
// leaves a recording of every entry up to then: the recorder writes each one
// out as it goes. The replay goes that far, alike, and says where it was cut.
TEST_P(RecordAndReplay, ARecordingOfAGameKilledMidwayReplaysToWhereItWasCut) {
  const RecordedGame& game = GetParam();
  const std::string dir = freshDir("killed");
  Session played(game, dir);
  ASSERT_TRUE(played.start({"ZEPHEL_RECORD=game.zpr"}));
  ASSERT_TRUE(played.takeWindow()) << "no window";
  game.playAWhile(played);
  if (HasFatalFailure()) return;
  played.input().settle(300);
  ASSERT_EQ(kill(played.pid, SIGKILL), 0);
  ASSERT_EQ(played.waitExit(30), 128 + SIGKILL);

  // The last entry, of a run that never ended: its run is the last "run"
  // line's, its step the number that begins it.
  const std::string recording = zp_test::readFile(dir + "/game.zpr");
  std::vector<std::string> lines;
  std::istringstream in(recording);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_GT(lines.size(), 12u) << recording;
  ASSERT_NE(lines.back().compare(0, 4, "end "), 0) << recording;
  ASSERT_NE(lines.back().compare(0, 4, "run "), 0) << recording;
  int run = 0;
  for (const std::string& line : lines)
    if (line.compare(0, 4, "run ") == 0) run = std::atoi(line.c_str() + 4);
  const int last_step = std::atoi(lines.back().c_str());

  const std::string replay_dir = freshDir("replayed-killed");
  fs::remove(replay_dir + "/zp-config.txt");
  Session replayed(game, replay_dir);
  ASSERT_TRUE(replayed.start({"DISPLAY=", "ZEPHEL_REPLAY=" + dir + "/game.zpr"}));
  ASSERT_EQ(replayed.waitExit(120), 0);
  EXPECT_TRUE(hasLine(replayed.log_path, "Replayer::stop(): The recording ends at run " + std::to_string(run) +
                                             ", step " + std::to_string(last_step) +
                                             ", cut short before its game ended. Replay stopped."))
      << replayLines(replayed.log_path);
  // Up to the cut, the replay is the game that was played.
  auto upToTheCut = [&](const std::vector<LogLine>& all) {
    std::vector<LogLine> kept;
    for (const LogLine& line : all)
      if (line.run < run || (line.run == run && line.step <= last_step)) kept.push_back(line);
    return kept;
  };
  const std::vector<LogLine> recorded = upToTheCut(relevantLines(game, played.log_path));
  EXPECT_FALSE(recorded.empty());
  EXPECT_EQ(upToTheCut(relevantLines(game, replayed.log_path)), recorded);
}

TEST_P(RecordAndReplay, ADamagedRecordingIsReportedByLineAndNeverCrashesTheProgram) {
  const RecordedGame& game = GetParam();
  const std::string dir = freshDir("played");
  recordAWhile(dir);
  if (HasFatalFailure()) return;
  const std::string recording = zp_test::readFile(dir + "/game.zpr");
  std::vector<std::string> lines;
  std::istringstream in(recording);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_GT(lines.size(), 12u) << recording;
  // A line in the middle of the play, past the first step of its run (an
  // entry put after it must go back), and where it stands in the file.
  size_t middle = lines.size() / 2;
  while (middle < lines.size() && (lines[middle].compare(0, 4, "run ") == 0 ||
                                   lines[middle].compare(0, 4, "end ") == 0 || lines[middle].compare(0, 2, "0 ") == 0))
    middle++;
  ASSERT_LT(middle + 1, lines.size());
  const std::string number = std::to_string(middle + 1);
  auto join = [&](size_t from, size_t to) {
    std::string text;
    for (size_t i = from; i < to; i++) text += lines[i] + "\n";
    return text;
  };
  const std::string step = lines[middle].substr(0, lines[middle].find(' '));

  const struct {
    std::string name;
    std::string text;
    std::string line;  // the line the program must log
    bool refused;      // whether the engine refuses to start on it
  } cases[] = {
      {"cut in the middle of a line", join(0, middle) + lines[middle].substr(0, lines[middle].size() / 2),
       "Replayer::load(): Warning! '$' line " + number +
           ": cut short (no end of line), left out: the recording stopped while writing it.",
       false},
      {"a garbled line", join(0, middle) + step + " mouse jumped left 1 2\n" + join(middle + 1, lines.size()),
       "Replayer::load(): Error! Cannot replay: '$' line " + number +
           ": 'jumped' is no mouse action (clicked, pressed, moved).",
       true},
      {"events out of step order",
       join(0, middle) + lines[middle] + "\n0 key pressed A\n" + join(middle + 1, lines.size()),
       "Replayer::load(): Error! Cannot replay: '$' line " + std::to_string(middle + 2) + ": step 0 comes after step " +
           step + ": steps must not go back within a run.",
       true},
      {"an unknown version", "zephel-replay 2\n" + join(1, lines.size()),
       "Replayer::load(): Error! Cannot replay: '$' line 1: format version 2 is not one this engine reads (it reads "
       "1).",
       true},
  };
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string replay_dir = freshDir("damaged-" + std::to_string(index++));
    const std::string path = replay_dir + "/damaged.zpr";
    std::ofstream(path, std::ios::binary) << c.text;
    Session replayed(game, replay_dir);
    ASSERT_TRUE(replayed.start({"DISPLAY=", "ZEPHEL_REPLAY=" + path}));
    EXPECT_EQ(replayed.waitExit(60), c.refused ? game.status_when_start_fails : 0);
    std::string expected = c.line;
    expected.replace(expected.find('$'), 1, path);
    EXPECT_TRUE(hasLine(replayed.log_path, expected)) << zp_test::readFile(replayed.log_path);
    EXPECT_TRUE(hasLine(replayed.log_path, "** Game engine stopped **"));
  }
}

INSTANTIATE_TEST_SUITE_P(Games, RecordAndReplay, ::testing::ValuesIn(games()),
                         [](const ::testing::TestParamInfo<RecordedGame>& info) { return info.param.name; });
