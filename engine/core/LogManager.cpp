/*
 * Formats log lines, each prefixed by an optional time string and the loop's step count, and keeps
 * them in a fixed buffer in memory. The buffer goes to the log file when it would overflow, after
 * each line when flushing is on, at shut-down or destruction, and from a signal hook. startUp
 * opens the file, named by ZEPHEL_LOG or the configuration, unbuffered; before that, or when the
 * file cannot be opened, lines go to stderr. Lines above the log level are dropped. The writeLog
 * without a level always passes that test and keeps its message as the last error.
 */
#include <zephel/core/LogManager.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include <zephel/core/Config.h>
#include <zephel/core/LoopState.h>
#include <zephel/core/utility.h>
#include "platform/platform.h"
#include "platform/signals.h"

namespace zp {

LogManager::LogManager()
    : do_flush(false),
      log_level(0),
      log_time_string(true),
      log_step_count(true),
      p_f(nullptr),
      filename(),
      last_error(),
      held(),
      held_length(0) {
  setType("LogManager");
}

// Clears the signal hook before closing, so a late signal cannot write to a closed file.
LogManager::~LogManager() {
  if (p_f != nullptr) {
    platform::setSignalHook(platform::HOOK_LOG, nullptr);
    writeHeld();
    std::fclose(p_f);
    p_f = nullptr;
  }
}

LogManager& LogManager::getInstance() {
  static LogManager instance;
  return instance;
}

int LogManager::startUp() {
  if (isStarted()) {
    writeLog("LogManager::startup(): Warning! LogManager already started.");
    return -1;
  }
  // Set, even to an empty name, the environment overrides the configuration.
  const char* env = std::getenv("ZEPHEL_LOG");
  const std::string name = env != nullptr ? std::string(env) : Config::getInstance().getLogFile();
  p_f = std::fopen(name.c_str(), "w");
  if (p_f == nullptr) {
    writeLog("LogManager::startup(): Warning! Unable to open file '%s'.", name.c_str());
    return -1;
  }
  // The lines are held here instead, where a crash can reach them.
  std::setvbuf(p_f, nullptr, _IONBF, 0);
  filename = name;
  last_error.clear();
  held_length = 0;
  platform::setSignalHook(platform::HOOK_LOG, writeHeldOnSignal);
  Manager::startUp();
  writeLog(5, "LogManager::startUp(): successfully started.");
  return 0;
}

void LogManager::shutDown() {
  // The message below still reaches the file, because the file is closed only afterwards.
  Manager::shutDown();
  writeLog(5, "LogManager::shutDown(): successfully stopped.");
  if (p_f != nullptr) {
    platform::setSignalHook(platform::HOOK_LOG, nullptr);
    writeHeld();
    std::fclose(p_f);
    p_f = nullptr;
  }
  filename.clear();
}

void LogManager::setFlush(bool new_do_flush) {
  do_flush = new_do_flush;
  if (do_flush) writeHeld();
}

std::string LogManager::getLogFile() const { return filename; }

std::string LogManager::getLastError() const { return last_error; }

void LogManager::setLogLevel(int new_log_level) { log_level = new_log_level; }

int LogManager::getLogLevel() const { return log_level; }

int LogManager::writeLog(int level, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  int result = writeLine(level, false, fmt, args);
  va_end(args);
  return result;
}

int LogManager::writeLog(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  int result = writeLine(log_level, true, fmt, args);
  va_end(args);
  return result;
}

int LogManager::writeLine(int level, bool unlevelled, const char* fmt, va_list args) {
  if (level > log_level) return 0;
  char stamp[64];
  int stamp_length = 0;
  if (log_time_string) stamp_length = std::snprintf(stamp, sizeof stamp, "%s ", getTimeString());
  if (log_step_count && stamp_length >= 0)
    stamp_length += std::snprintf(stamp + stamp_length, sizeof stamp - static_cast<size_t>(stamp_length), "%4d ",
                                  LoopState::getInstance().getStepCount());
  va_list size_args;
  va_copy(size_args, args);
  // Measures the message on a copy of args, because using a va_list consumes it and the second
  // vsnprintf needs it again.
  const int written = std::vsnprintf(nullptr, 0, fmt, size_args);
  va_end(size_args);
  if (stamp_length < 0 || written < 0) return -1;
  std::string line(stamp, static_cast<size_t>(stamp_length));
  // One extra byte is reserved for the NUL that vsnprintf writes, then replaced by '\n': a stamp
  // of 10 and a message of 5 give 16 bytes, with the newline at index 15.
  line.resize(line.size() + static_cast<size_t>(written) + 1);
  std::vsnprintf(&line[static_cast<size_t>(stamp_length)], static_cast<size_t>(written) + 1, fmt, args);
  line.back() = '\n';
  if (unlevelled) last_error.assign(line, static_cast<size_t>(stamp_length), static_cast<size_t>(written));

  if (p_f == nullptr) return std::fwrite(line.data(), 1, line.size(), stderr) == line.size() ? written : -1;
  bool failed = false;
  // The held lines go out before this one so that the file keeps the order; a line longer than the
  // whole buffer then bypasses it.
  if (held_length + line.size() > HELD_SIZE && !writeHeld()) failed = true;
  if (line.size() > HELD_SIZE) {
    if (std::fwrite(line.data(), 1, line.size(), p_f) != line.size()) failed = true;
  } else {
    std::memcpy(held + held_length, line.data(), line.size());
    held_length += line.size();
  }
  if (do_flush && !writeHeld()) failed = true;
  return failed ? -1 : written;
}

bool LogManager::writeHeld() {
  if (p_f == nullptr || held_length == 0) return true;
  const size_t length = held_length;
  // Emptied before writing, so a failed write drops those lines instead of writing them again
  // later.
  held_length = 0;
  return std::fwrite(held, 1, length, p_f) == length;
}

void LogManager::writeHeldOnSignal() {
  LogManager& log_manager = getInstance();
  const size_t length = log_manager.held_length;
  log_manager.held_length = 0;
  platform::writeAll(platform::fileDescriptor(log_manager.p_f), log_manager.held, length);
}

}  // namespace zp
