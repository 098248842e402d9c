// A fixture for tests that assert log lines: points ZEPHEL_LOG at a temporary
// file, starts the log manager, and reads back the messages written since.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zp_test {

// The temporary directory of the running test; made on first use, removed at exit.
std::string tempDir();

// The whole text of a file; empty when it cannot be read.
std::string readFile(const std::string& path);

// The lines of a log file with their stamps ("HH:MM:SS" and the step count)
// cut off, so only the messages remain.
std::vector<std::string> logMessages(const std::string& path);

// A copy of the game's staged run directory (ZP_RUN_DIR) at tempDir()/run,
// with this text as its zp-config.txt: the copy's path, or empty when
// ZP_RUN_DIR is not set or the copy cannot be made.
std::string copyRunDir(const std::string& config);

// The lines of a file as they stand.
std::vector<std::string> rawLines(const std::string& path);

class LogCapture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The messages written to the log so far (the stamps cut off).
  std::vector<std::string> messages() const;
  // The messages after the first `before` of them: those a step of the test wrote.
  std::vector<std::string> messagesSince(size_t before) const;
  // Whether one of the messages is exactly this text.
  bool logged(const std::string& message) const;
  // How many messages are exactly this text.
  int countLogged(const std::string& message) const;
  // The raw lines of the log so far, stamps included.
  std::vector<std::string> rawLines() const;

  std::string log_path;
};

}  // namespace zp_test
