/*
 * Gives each terminal test a working directory and a tmux session directory under tempDir(),
 * starts programs in a tmux pane through Tmux with the engine's terminal environment, and reads
 * the program's zephel.log back as pairs of step count and message. SetUp must run before launch,
 * because launch hands run_dir and session_dir to Tmux. log, countLogged and waitForLogged reread
 * the whole file on every call, so each sees lines written since the last one. expectGivenBack
 * reads what p_tmux recorded, so it needs a launch first.
 */
#include "TerminalFixture.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>

#include "LogCapture.h"

namespace zp_test {

// What Tmux::modes returns for the main screen, no mouse reporting, the cursor shown and no keypad
// mode.
const char* const TERMINAL_GIVEN_BACK = "screen:main mouse:off cursor:on keypad:off";

void TerminalFixture::SetUp() {
  run_dir = tempDir() + "/terminal-run";
  session_dir = tempDir() + "/tmux";
  // create_directories makes missing parents and does nothing when the directory already exists.
  std::filesystem::create_directories(run_dir);
  std::filesystem::create_directories(session_dir);
}

std::vector<std::string> TerminalFixture::terminalEnvironment(std::vector<std::string> env) {
  // Each insert goes to the front, so the caller's env comes after these two, and run.sh exports
  // in order: an env entry of the same name wins.
  env.insert(env.begin(), "ALSOFT_DRIVERS=null");
  env.insert(env.begin(), "ZEPHEL_DISPLAY=terminal");
  const char* preload = std::getenv("ZP_GAME_PRELOAD");
  if (preload != nullptr && *preload != '\0') env.push_back(std::string("LD_PRELOAD=") + preload);
  const char* lsan = std::getenv("LSAN_OPTIONS");
  // Copied as it stands, an empty value included; ZP_GAME_PRELOAD is added only when set and not
  // empty.
  if (lsan != nullptr) env.push_back(std::string("LSAN_OPTIONS=") + lsan);
  return env;
}

void TerminalFixture::launch(const std::string& program, int columns, int rows, std::vector<std::string> env) {
  launch(std::vector<std::string>{program}, columns, rows, std::move(env));
}

void TerminalFixture::launch(const std::vector<std::string>& args, int columns, int rows,
                             std::vector<std::string> env) {
  // reset builds the new Tmux before destroying the old one, whose destructor ends the server on
  // the same socket before start runs a new one.
  p_tmux.reset(new Tmux(session_dir, columns, rows));
  // ASSERT_TRUE returns only from launch on failure; a caller that must stop checks
  // HasFatalFailure.
  ASSERT_TRUE(p_tmux->start(args, run_dir, terminalEnvironment(std::move(env)))) << "tmux did not start";
}

void TerminalFixture::launchProbe(int columns, int rows) {
  const char* binary_dir = std::getenv("ZP_BINARY_DIR");
  ASSERT_NE(binary_dir, nullptr);
  launch(std::string(binary_dir) + "/tests/zp_terminal_probe", columns, rows);
}

std::vector<std::pair<int, std::string>> TerminalFixture::log() const {
  // "HH:MM:SS" and the step count right-aligned in four places, then the message.
  std::vector<std::pair<int, std::string>> result;
  // A log that does not exist yet gives an empty vector.
  std::ifstream in(run_dir + "/zephel.log");
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() < 14) continue;
    // For "12:34:56   17 Started", characters 9 to 12 are "  17", which atoi reads as 17, and the
    // message starts at 14: "Started"; a line shorter than 14 characters is skipped.
    result.emplace_back(std::atoi(line.substr(9, 4).c_str()), line.substr(14));
  }
  return result;
}

int TerminalFixture::countLogged(const std::string& message) const {
  int n = 0;
  for (const auto& entry : log())
    if (entry.second == message) n++;
  return n;
}

int TerminalFixture::waitForLogged(const std::string& message, double seconds) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The log is read at least once even with seconds 0, and the first matching line in file order
  // gives the step.
  do {
    for (const auto& entry : log())
      if (entry.second == message) return entry.first;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < end);
  return -1;
}

void TerminalFixture::expectGivenBack() const {
  // An empty record means the script never reached stty, and two empty records would pass the
  // equality below.
  EXPECT_FALSE(p_tmux->settingsBefore().empty());
  EXPECT_EQ(p_tmux->settingsAfter(), p_tmux->settingsBefore());
  EXPECT_EQ(p_tmux->modes(), TERMINAL_GIVEN_BACK);
}

}  // namespace zp_test
