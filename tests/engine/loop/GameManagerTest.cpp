#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <regex>

#include <gtest/gtest.h>

#include <zephel/core/Clock.h>
#include <zephel/core/GameManager.h>
#include <zephel/core/LogManager.h>
#include <zephel/events/EventStep.h>
#include <zephel/net/NetworkManager.h>
#include "platform/platform.h"
#include <zephel/world/Object.h>
#include <zephel/world/WorldManager.h>
#include "LogCapture.h"
#include "Spawn.h"
#include "Wait.h"

TEST(GameManagerPacing, SleepsWhatIsLeftAndCarriesTheOversleep) {
  // A pass of 10 ms at 33 ms asks for 23 ms; a sleep that took 25 ms carries
  // 2 ms into the next pass, whose sleep is 2 ms shorter.
  EXPECT_EQ(zp::GameManager::sleepTime(33, 10000, 0), 23000);
  EXPECT_EQ(zp::GameManager::oversleep(25000, 23000), 2000);
  EXPECT_EQ(zp::GameManager::sleepTime(33, 10000, 2000), 21000);
  EXPECT_EQ(zp::GameManager::oversleep(22000, 23000), 0);  // an undersleep carries nothing
  EXPECT_EQ(zp::GameManager::sleepTime(33, 40000, 0), -7000);
  EXPECT_EQ(zp::GameManager::sleepTime(0, 10, 0), -10);
}

TEST(GameManagerPacing, CannotKeepUpOnlyAfterTheFirstPassAndNotAfterAnOversleep) {
  struct Case {
    int adjust;
    int frame_time;
    int step_count;
    bool report;
  };
  const Case cases[] = {
      {0, 33, 5, true},     {0, 33, 0, false},   // the first pass
      {2000, 33, 5, false},                      // right after an oversleep
      {1000, 33, 5, false}, {999, 33, 5, true},  // a few microseconds over are no excuse
      {40, 33, 5, true},    {0, 0, 5, false},    // a frame time of 0 never sleeps and never complains
  };
  for (const Case& c : cases) EXPECT_EQ(zp::GameManager::cannotKeepUp(c.adjust, c.frame_time, c.step_count), c.report);
}

TEST(GameManagerPacing, PathFindingGetsNinetyFivePercentOfWhatIsLeft) {
  EXPECT_EQ(zp::GameManager::pathBudget(33, 10000, 0), 21);     // 21.85 ms
  EXPECT_EQ(zp::GameManager::pathBudget(33, 10000, 2000), 19);  // 19.95 ms
  EXPECT_EQ(zp::GameManager::pathBudget(33, 40000, 0), -6);     // truncated toward zero
}

TEST(GameManagerPacing, NoReadingOfTheClockMakesTheArithmeticOverflow) {
  // A process stopped for half an hour comes back to a clock that wrapped:
  // any int can arrive as elapsed. The results saturate instead.
  const int int_min = std::numeric_limits<int>::min();
  const int int_max = std::numeric_limits<int>::max();
  EXPECT_EQ(zp::GameManager::sleepTime(60000, int_min, 0), int_max);
  EXPECT_EQ(zp::GameManager::sleepTime(60000, int_max, int_max), int_min);
  EXPECT_EQ(zp::GameManager::sleepTime(0, int_min, 0), int_max);
  EXPECT_EQ(zp::GameManager::oversleep(int_max, -5), int_max);
  EXPECT_EQ(zp::GameManager::oversleep(int_min, int_max), 0);
  // 0.95 x (6e7 + 2^31) and 0.95 x (6e7 - 2 x (2^31 - 1)) microseconds, as
  // nearly as a float holds them.
  EXPECT_NEAR(zp::GameManager::pathBudget(60000, int_min, 0), 2097109, 2);
  EXPECT_NEAR(zp::GameManager::pathBudget(60000, int_max, int_max), -4023219, 2);
}

namespace {

// Runs a callback on every step event it receives.
class StepWatcher : public zp::Object {
 public:
  explicit StepWatcher(std::function<void(int)> on_step) : on_step(std::move(on_step)) {
    registerInterest(zp::STEP_EVENT);
  }
  int eventHandler(const zp::Event* p_e) override {
    if (p_e->getType() != zp::STEP_EVENT) return 0;
    on_step(dynamic_cast<const zp::EventStep*>(p_e)->getStepCount());
    return 1;
  }

 private:
  std::function<void(int)> on_step;
};

class GameManagerRun : public ::testing::Test {
 protected:
  void SetUp() override {
    config_path = zp_test::tempDir() + "/zp-config.txt";
    log_path = zp_test::tempDir() + "/zephel.log";
    setenv("ZEPHEL_LOG", log_path.c_str(), 1);
    setenv("ZEPHEL_CONFIG", config_path.c_str(), 1);
    // The log is read back while the engine runs.
    zp::LogManager::getInstance().setFlush(true);
  }
  void TearDown() override {
    zp::GameManager& game_manager = zp::GameManager::getInstance();
    if (game_manager.isStarted()) game_manager.shutDown();
    unsetenv("ZEPHEL_LOG");
    unsetenv("ZEPHEL_CONFIG");
  }
  int start(const std::string& config) {
    std::ofstream(config_path) << "headless:true,\n" << config;
    return zp::GameManager::getInstance().startUp();
  }
  std::vector<std::string> messages() const { return zp_test::logMessages(log_path); }
  bool logged(const std::string& m) const {
    for (const std::string& line : messages())
      if (line == m) return true;
    return false;
  }
  std::string config_path;
  std::string log_path;
};

}  // namespace

TEST_F(GameManagerRun, StartUpWritesTheBannerAndShutDownTheClosingLines) {
  ASSERT_EQ(start(""), 0);
  std::vector<std::string> m = messages();
  ASSERT_GE(m.size(), 4u);
  EXPECT_EQ(m[0], "****************************************************");
  EXPECT_EQ(m[1], "** Zephel version 4.16 **");
  EXPECT_EQ(m[2], "** Game engine started **");
  EXPECT_EQ(m[3], "****************************************************");
  EXPECT_EQ(zp::GameManager::getInstance().getFrameTime(), 33);

  EXPECT_EQ(zp::GameManager::getInstance().startUp(), 0);
  EXPECT_TRUE(logged("GameManager::startup(): Already started."));

  zp::GameManager::getInstance().shutDown();
  m = messages();
  ASSERT_GE(m.size(), 2u);
  EXPECT_EQ(m[m.size() - 2], "****************************************************");
  EXPECT_EQ(m[m.size() - 1], "** Game engine stopped **");
  EXPECT_FALSE(zp::LogManager::getInstance().isStarted());
  EXPECT_TRUE(zp::GameManager::getInstance().getGameOver());
}

TEST_F(GameManagerRun, AnUnopenableLogFailsStartUp) {
  setenv("ZEPHEL_LOG", "/nonexistent-dir/zephel.log", 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(start(""), -1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Error starting log manager!"), std::string::npos) << err;
  // Without a log to point at, the line ends with the reason.
  EXPECT_NE(err.find("\nZephel could not start: LogManager::startup(): Warning! Unable to open file "
                     "'/nonexistent-dir/zephel.log'.\n"),
            std::string::npos)
      << err;
}

TEST_F(GameManagerRun, RunBeforeStartUpWritesOneLineAndReturns) {
  testing::internal::CaptureStderr();
  zp::GameManager::getInstance().run();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find(" GameManager::run(): Error! GameManager not started.\n"), std::string::npos) << err;
}

TEST_F(GameManagerRun, TheLoopDeliversNumberedStepsAndFinishesThePassThatSetsGameOver) {
  ASSERT_EQ(start("frame_time:10,\n"), 0);
  std::vector<int> steps;
  new StepWatcher([&](int step) {
    steps.push_back(step);
    if (step == 4) zp::GameManager::getInstance().setGameOver(true);
  });
  zp::Clock clock;
  zp::GameManager::getInstance().run();
  int elapsed = clock.split();
  EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(zp::GameManager::getInstance().getStepCount(), 5);
  // Five paced passes of 10 ms each, the last one included.
  EXPECT_GE(elapsed, 45000);

  // Entering the loop again starts counting from 0.
  steps.clear();
  zp::GameManager::getInstance().run();
  EXPECT_EQ(steps.front(), 0);
}

TEST_F(GameManagerRun, AnOverlongPassIsReportedButNotTheFirstOne) {
  ASSERT_EQ(start("frame_time:100,\n"), 0);
  new StepWatcher([&](int step) {
    if (step == 0 || step == 2 || step == 3) zp::platform::sleepMilliseconds(130);
    if (step == 4) zp::GameManager::getInstance().setGameOver(true);
  });
  zp::GameManager::getInstance().run();
  // The step count in each line's stamp tells which pass complained. The pass
  // after an overrun (3) always does; the first pass (0) never does.
  std::vector<int> reported;
  const std::string report = "GameManager::run(): Can't keep up! frame_time 100 ms, split ";
  for (const std::string& line : zp_test::rawLines(log_path)) {
    size_t at = line.find(report);
    if (at == std::string::npos) continue;
    reported.push_back(std::atoi(line.substr(9, at - 9).c_str()));
    // The work took 130 ms at least; a busy machine may add to it.
    EXPECT_GE(std::atoi(line.substr(at + report.size()).c_str()), 130) << line;
    EXPECT_EQ(line.substr(line.size() - 3), " ms");
  }
  EXPECT_EQ(std::count(reported.begin(), reported.end(), 0), 0);
  EXPECT_EQ(std::count(reported.begin(), reported.end(), 3), 1);
  for (int step : reported) EXPECT_TRUE(step == 2 || step == 3) << step;
}

TEST_F(GameManagerRun, TheLoopNeverRunsFasterThanItsFrameTime) {
  // Sleeping whole milliseconds would lose the rest of every frame; what one
  // pass oversleeps is taken off the next, so the passes add up to the frames.
  const int passes = 40;
  ASSERT_EQ(start("frame_time:10,\n"), 0);
  new StepWatcher([&](int step) {
    if (step == passes - 1) zp::GameManager::getInstance().setGameOver(true);
  });
  zp::Clock clock;
  zp::GameManager::getInstance().run();
  int elapsed = clock.split();
  ASSERT_EQ(zp::GameManager::getInstance().getStepCount(), passes);
  // Readings of the clock in whole microseconds may lose a few in all.
  EXPECT_GE(elapsed, passes * 10000 - 1000);
}

TEST_F(GameManagerRun, ShutDownWritesTheStatisticsOfEveryPassSinceStartUp) {
  // Two runs, as the splash screen and the game make them: 3 passes, then 5
  // of which two work longer than the frame. The second of those follows a
  // pass that slept, the kind that "Can't keep up!" leaves out.
  ASSERT_EQ(start("frame_time:50,\n"), 0);
  zp::GameManager& game_manager = zp::GameManager::getInstance();
  int stop_at = 2;
  new StepWatcher([&](int step) {
    if (stop_at == 4 && (step == 1 || step == 3)) zp::platform::sleepMilliseconds(80);
    if (step == stop_at) game_manager.setGameOver(true);
  });
  game_manager.run();
  stop_at = 4;
  game_manager.run();
  game_manager.shutDown();

  const std::regex statistics(
      "GameManager::shutDown\\(\\): loop: ([0-9]+) passes, mean period ([0-9]+\\.[0-9]{3}) ms, ([0-9]+) over "
      "frame time, longest ([0-9]+\\.[0-9]{3}) ms");
  std::vector<std::string> m = messages();
  int found = 0;
  size_t at = 0;
  for (size_t i = 0; i < m.size(); i++) {
    std::smatch parts;
    if (!std::regex_match(m[i], parts, statistics)) continue;
    found++;
    at = i;
    EXPECT_EQ(parts[1], "8");
    EXPECT_EQ(parts[3], "2");
    // Six passes of at least 50 ms and two of at least 80.
    EXPECT_GE(std::atof(parts[2].str().c_str()), (6 * 50 + 2 * 80) / 8.0 - 0.1) << m[i];
    EXPECT_GE(std::atof(parts[4].str().c_str()), 80.0) << m[i];
  }
  ASSERT_EQ(found, 1);
  // Written before the closing lines, while the log is still open.
  EXPECT_EQ(m.size() - at, 3u);
}

TEST_F(GameManagerRun, AFrameTimeTooLargeForTheLoopIsBroughtToTheBound) {
  ASSERT_EQ(start("frame_time:3000000,\n"), 0);
  EXPECT_EQ(zp::GameManager::getInstance().getFrameTime(), 60000);
}

TEST_F(GameManagerRun, AFrameTimeOfZeroNeverSleepsNorComplains) {
  ASSERT_EQ(start("frame_time:0,\n"), 0);
  new StepWatcher([&](int step) {
    if (step == 20) zp::GameManager::getInstance().setGameOver(true);
  });
  zp::Clock clock;
  zp::GameManager::getInstance().run();
  EXPECT_LT(clock.split(), 1000000);
  for (const std::string& m : messages()) EXPECT_EQ(m.find("Can't keep up!"), std::string::npos) << m;
}

TEST_F(GameManagerRun, StepCountsOfFiveDigitsWidenTheLogStamp) {
  ASSERT_EQ(start("frame_time:0,\n"), 0);
  new StepWatcher([&](int step) {
    if (step == 9999 || step == 10000) zp::LogManager::getInstance().writeLog("at %d", step);
    if (step == 10000) zp::GameManager::getInstance().setGameOver(true);
  });
  zp::GameManager::getInstance().run();
  std::string text = zp_test::readFile(log_path);
  EXPECT_NE(text.find(" 9999 at 9999\n"), std::string::npos);
  EXPECT_NE(text.find(" 10000 at 10000\n"), std::string::npos);
}

TEST_F(GameManagerRun, AConfiguredSeedIsPassedToTheGenerator) {
  ASSERT_EQ(start("random_seed:42,\n"), 0);
  int first = std::rand();
  std::srand(42);
  EXPECT_EQ(first, std::rand());
}

TEST_F(GameManagerRun, ASeedOfMinusOneLeavesTheGeneratorUnseeded) {
  ASSERT_EQ(start("random_seed:-1,\n"), 0);
  int first = std::rand();
  std::srand(1);  // the generator's state when nobody seeded it
  EXPECT_EQ(first, std::rand());
}

TEST_F(GameManagerRun, ASeedOfZeroComesFromTheClockAndIsLoggedAtLevelTen) {
  zp::LogManager::getInstance().setLogLevel(10);
  long long before = zp::platform::calendarSeconds();
  ASSERT_EQ(start("random_seed:0,\n"), 0);
  long long after = zp::platform::calendarSeconds();
  bool found = false;
  for (const std::string& m : messages()) {
    const std::string prefix = "GameManager()::startUp(): srand() seed with ";
    if (m.rfind(prefix, 0) != 0) continue;
    long long seed = std::atoll(m.substr(prefix.size()).c_str());
    EXPECT_GE(seed, static_cast<int>(before));
    EXPECT_LE(seed, static_cast<int>(after));
    found = true;
  }
  EXPECT_TRUE(found);
}

namespace {

// The lifecycle lines of the managers, in the order they were written.
std::vector<std::string> lifecycle(const std::vector<std::string>& messages) {
  std::vector<std::string> result;
  for (const std::string& m : messages) {
    if (m.find(" manager started.") != std::string::npos || m.find(" manager stopped") != std::string::npos ||
        m == "Log Manager started.")
      result.push_back(m);
  }
  return result;
}

}  // namespace

TEST_F(GameManagerRun, ManagersStartInOrderAndStopInReverse) {
  zp::LogManager::getInstance().setLogLevel(1);
  ASSERT_EQ(start("networking:true,\n"), 0);
  zp::GameManager::getInstance().shutDown();
  EXPECT_EQ(lifecycle(messages()),
            (std::vector<std::string>{"Log Manager started.", "Display manager started.", "Input manager started.",
                                      "Network manager started.", "Resource manager started.", "World manager started.",
                                      "Path manager started.", "Path manager stopped", "World manager stopped",
                                      "Resource manager stopped", "Network manager stopped", "Input manager stopped",
                                      "Display manager stopped"}));
}

TEST_F(GameManagerRun, WithoutNetworkingTheNetworkManagerIsLeftAlone) {
  zp::LogManager::getInstance().setLogLevel(1);
  ASSERT_EQ(start(""), 0);
  EXPECT_FALSE(zp::NetworkManager::getInstance().isStarted());
  zp::GameManager::getInstance().shutDown();
  for (const std::string& m : lifecycle(messages())) EXPECT_EQ(m.find("Network"), std::string::npos) << m;
}

TEST_F(GameManagerRun, TheWorldAndTheViewAreSizedFromTheDisplay) {
  ASSERT_EQ(start("window_horizontal_chars:100,\nwindow_vertical_chars:30,\n"), 0);
  zp::WorldManager& world_manager = zp::WorldManager::getInstance();
  EXPECT_EQ(world_manager.getBoundary(), zp::Box(zp::Vector(0, 0), 100, 30));
  EXPECT_EQ(world_manager.getView(), zp::Box(zp::Vector(0, 0), 100, 30));
  EXPECT_EQ(world_manager.getViewSlack(), zp::Vector(0.33333334f, 0.33333334f));
}

TEST_F(GameManagerRun, AFailingDisplayEndsStartUpAndShutDownStillRuns) {
  std::ofstream(config_path) << "headless:false,\n";
  const char* display = std::getenv("DISPLAY");
  std::string saved = display != nullptr ? display : "";
  unsetenv("DISPLAY");
  testing::internal::CaptureStderr();
  EXPECT_EQ(zp::GameManager::getInstance().startUp(), -1);
  const std::string err = testing::internal::GetCapturedStderr();
  if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
  EXPECT_TRUE(logged("DisplayManager::startUp(): Unable to allocate window!"));
  EXPECT_TRUE(logged("Error starting display manager!"));
  // Where the player looks, one line: the display's own reason and the log.
  EXPECT_EQ(err, "Zephel could not start: DisplayManager::startUp(): Unable to allocate window! (more in the log file '" +
                     log_path + "')\n");
  EXPECT_FALSE(zp::WorldManager::getInstance().isStarted());
  zp::GameManager::getInstance().shutDown();
  std::vector<std::string> m = messages();
  ASSERT_FALSE(m.empty());
  EXPECT_EQ(m.back(), "** Game engine stopped **");
}

namespace {

// The signal probe (tests/support/programs/signal_probe.cpp) run in a folder
// of its own: a headless game that never asks its log to flush.
class GameManagerSignals : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* binary_dir = std::getenv("ZP_BINARY_DIR");
    ASSERT_NE(binary_dir, nullptr);
    program = std::string(binary_dir) + "/tests/zp_signal_probe";
  }

  // Starts the probe in a fresh folder and waits until its loop runs.
  pid_t startProbe(const std::string& name) {
    dir = zp_test::tempDir() + "/" + name;
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/zp-config.txt") << "headless:true,\nlogfile:probe.log,\n";
    const pid_t pid = zp_test::spawn({program}, dir, {"ALSOFT_DRIVERS=null"});
    EXPECT_GT(pid, 0);
    EXPECT_TRUE(zp_test::waitFor([&] { return std::filesystem::exists(dir + "/ready"); }, 60));
    return pid;
  }

  std::vector<std::string> log() const { return zp_test::logMessages(dir + "/probe.log"); }
  int countLogged(const std::string& message) const {
    const std::vector<std::string> lines = log();
    return static_cast<int>(std::count(lines.begin(), lines.end(), message));
  }

  std::string program;
  std::string dir;
};

}  // namespace

TEST_F(GameManagerSignals, StopSignalsEndTheGameAsAClosedWindowDoesAndTheLogIsClosed) {
  for (const int signal_number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(signal_number));
    const pid_t pid = startProbe("stop-" + std::to_string(signal_number));
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, signal_number), 0);
    int status = -1;
    ASSERT_TRUE(zp_test::waitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 30));
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(countLogged("probe: running"), 1);
    EXPECT_EQ(countLogged("InputManager::getInput(): Stopped by signal " + std::to_string(signal_number) +
                          ". Setting game over."),
              1);
    const std::vector<std::string> lines = log();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "** Game engine stopped **");
  }
}

// A signal that ends the process at once still leaves the log with every line
// written before it, although the program never asked for flushing.
TEST_F(GameManagerSignals, ASignalThatEndsTheProcessFirstWritesTheLinesTheLogHolds) {
  for (const int signal_number : {SIGHUP, SIGQUIT, SIGABRT, SIGSEGV}) {
    SCOPED_TRACE(strsignal(signal_number));
    const pid_t pid = startProbe("end-" + std::to_string(signal_number));
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, signal_number), 0);
    int status = -1;
    ASSERT_TRUE(zp_test::waitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 30));
    // The default action, or a sanitizer's report of the crash and its exit.
    EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0));
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), signal_number);
    }
    EXPECT_EQ(countLogged("** Game engine started **"), 1);
    EXPECT_EQ(countLogged("probe: running"), 1);
    EXPECT_EQ(countLogged("** Game engine stopped **"), 0);
  }
}
