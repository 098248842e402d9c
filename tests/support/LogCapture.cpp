/*
 * Gives the test process one temporary directory and points the engine's log at a file inside it.
 * LogCapture sets ZEPHEL_LOG before it starts the log manager, with flushing on. Each query
 * re-reads the file and cuts the stamps off its lines, so it sees every line written up to that
 * moment. Free helpers read files whole and copy the game's run directory into the temporary one.
 */
#include "LogCapture.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <zephel/core/LogManager.h>

namespace zp_test {

namespace {

// If mkdtemp fails, the path falls back to /tmp, which the destructor never removes.
struct TempDirectory {
  std::string path;
  TempDirectory() {
    char pattern[] = "/tmp/zp-test-XXXXXX";
    char* made = mkdtemp(pattern);
    path = made != nullptr ? made : "/tmp";
  }
  ~TempDirectory() {
    if (path != "/tmp") {
      std::error_code ec;
      // The error_code overload keeps a failed removal from throwing during exit.
      std::filesystem::remove_all(path, ec);
    }
  }
};

// Cuts "HH:MM:SS" and the step count (four places or more) off a log line.
std::string stripStamp(const std::string& line) {
  // A line not in stamp form comes back whole. For "12:00:01    7 hello", i skips the spaces from
  // 9, then the digit 7, then one space, giving "hello".
  if (line.size() < 9 || line[2] != ':' || line[5] != ':' || line[8] != ' ') return line;
  size_t i = 9;
  while (i < line.size() && line[i] == ' ') i++;
  while (i < line.size() && (std::isdigit(static_cast<unsigned char>(line[i])))) i++;
  if (i < line.size() && line[i] == ' ') i++;
  return line.substr(i);
}

}  // namespace

// As a function-local static, the directory is made on first call and removed at exit, so every
// test in the process shares it.
std::string tempDir() {
  static TempDirectory dir;
  return dir.path;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The copy always goes to tempDir()/run.
std::string copyRunDir(const std::string& config) {
  const char* run_dir = std::getenv("ZP_RUN_DIR");
  if (run_dir == nullptr) return "";
  const std::string game_dir = tempDir() + "/run";
  std::error_code ec;
  std::filesystem::copy(run_dir, game_dir, std::filesystem::copy_options::recursive, ec);
  if (ec) return "";
  // trunc replaces any zp-config.txt the copy brought with the caller's text.
  std::ofstream(game_dir + "/zp-config.txt", std::ios::trunc) << config;
  return game_dir;
}

std::vector<std::string> logMessages(const std::string& path) {
  std::vector<std::string> result;
  std::istringstream in(readFile(path));
  std::string line;
  while (std::getline(in, line)) result.push_back(stripStamp(line));
  return result;
}

void LogCapture::SetUp() {
  log_path = tempDir() + "/test.log";
  // The 1 overwrites any ZEPHEL_LOG already set, and the variable is set before the log manager
  // starts.
  setenv("ZEPHEL_LOG", log_path.c_str(), 1);
  zp::LogManager& log_manager = zp::LogManager::getInstance();
  ASSERT_EQ(log_manager.startUp(), 0);
  // Flushing each line puts it on disk before a test reads the file back.
  log_manager.setFlush(true);
}

void LogCapture::TearDown() {
  zp::LogManager& log_manager = zp::LogManager::getInstance();
  // Guarded because SetUp's ASSERT may have returned before startUp succeeded.
  if (log_manager.isStarted()) log_manager.shutDown();
  unsetenv("ZEPHEL_LOG");
}

std::vector<std::string> LogCapture::messages() const { return logMessages(log_path); }

// With 5 messages, before = 3 gives the last 2; before at or past the count gives an empty list.
std::vector<std::string> LogCapture::messagesSince(size_t before) const {
  std::vector<std::string> all = messages();
  if (before >= all.size()) return {};
  return std::vector<std::string>(all.begin() + static_cast<long>(before), all.end());
}

bool LogCapture::logged(const std::string& message) const { return countLogged(message) > 0; }

// Only exact, whole-message matches count, after the stamp is cut off.
int LogCapture::countLogged(const std::string& message) const {
  int count = 0;
  for (const std::string& m : messages())
    if (m == message) count++;
  return count;
}

std::vector<std::string> rawLines(const std::string& path) {
  std::vector<std::string> result;
  std::istringstream in(readFile(path));
  std::string line;
  while (std::getline(in, line)) result.push_back(line);
  return result;
}

std::vector<std::string> LogCapture::rawLines() const { return zp_test::rawLines(log_path); }

}  // namespace zp_test
