#include <zephel/core/LogManager.h>

#include <cstdarg>
#include <cstdlib>
#include <string>

#include <zephel/core/Config.h>
#include <zephel/core/GameManager.h>
#include <zephel/core/utility.h>

namespace zp {

LogManager::LogManager() : do_flush(false), log_level(0), log_time_string(true), log_step_count(true), p_f(nullptr) {
  setType("LogManager");
}

LogManager::~LogManager() {
  if (p_f != nullptr) {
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
  std::string filename = env != nullptr ? std::string(env) : Config::getInstance().getLogFile();
  p_f = std::fopen(filename.c_str(), "w");
  if (p_f == nullptr) {
    writeLog("LogManager::startup(): Warning! Unable to open file '%s'.", filename.c_str());
    return -1;
  }
  Manager::startUp();
  writeLog(5, "LogManager::startUp(): successfully started.");
  return 0;
}

void LogManager::shutDown() {
  Manager::shutDown();
  writeLog(5, "LogManager::shutDown(): successfully stopped.");
  if (p_f != nullptr) {
    std::fclose(p_f);
    p_f = nullptr;
  }
}

void LogManager::setFlush(bool new_do_flush) { do_flush = new_do_flush; }

void LogManager::setLogLevel(int new_log_level) { log_level = new_log_level; }

int LogManager::getLogLevel() const { return log_level; }

int LogManager::writeLog(int level, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  int result = writeLine(level, fmt, args);
  va_end(args);
  return result;
}

int LogManager::writeLog(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  int result = writeLine(log_level, fmt, args);
  va_end(args);
  return result;
}

int LogManager::writeLine(int level, const char* fmt, va_list args) {
  if (level > log_level) return 0;
  FILE* out = p_f != nullptr ? p_f : stderr;
  bool failed = false;
  if (log_time_string && std::fprintf(out, "%s ", getTimeString()) < 0) failed = true;
  if (log_step_count && std::fprintf(out, "%4d ", GameManager::getInstance().getStepCount()) < 0) failed = true;
  int written = std::vfprintf(out, fmt, args);
  if (written < 0) failed = true;
  if (std::fputc('\n', out) == EOF) failed = true;
  if (do_flush) std::fflush(out);
  return failed ? -1 : written;
}

}  // namespace zp
