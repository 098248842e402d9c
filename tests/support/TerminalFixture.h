// A fixture for tests that run a program in a real terminal: a tmux session
// in the test's temporary directory, the program's log read back with the
// step count of each line, and the check that the terminal was given back.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Tmux.h"

namespace zp_test {

class TerminalFixture : public ::testing::Test {
 protected:
  void SetUp() override;

  // Runs the program in a terminal of this size, in run_dir (the working
  // directory, where it writes zephel.log), with ZEPHEL_DISPLAY=terminal,
  // the null sound driver, the sanitizer's preload and leak suppressions,
  // and env.
  void launch(const std::string& program, int columns, int rows, std::vector<std::string> env = {});
  // The same for a program with arguments (args[0] the program).
  void launch(const std::vector<std::string>& args, int columns, int rows, std::vector<std::string> env = {});
  // The environment a program in a terminal gets besides env (see launch),
  // for a test that starts a second session of its own.
  static std::vector<std::string> terminalEnvironment(std::vector<std::string> env);
  // Runs the engine's test program (tests/support/programs/terminal_probe.cpp).
  void launchProbe(int columns = 80, int rows = 24);

  // The log's messages with the step count each was written at.
  std::vector<std::pair<int, std::string>> log() const;
  int countLogged(const std::string& message) const;
  // Waits until the log holds the message; the step of its first line, or -1.
  int waitForLogged(const std::string& message, double seconds) const;

  // The terminal's settings and modes are those from before the program.
  void expectGivenBack() const;

  std::string run_dir;
  std::string session_dir;
  std::unique_ptr<Tmux> p_tmux;
};

// The terminal's modes after a program gave it back.
extern const char* const TERMINAL_GIVEN_BACK;

}  // namespace zp_test
