// Writes the engine's and the game's messages to one plain-text log, each line
// stamped with the time and the game loop's step count. Before the file is
// open and after it is closed, lines go to the standard error stream.
#pragma once

#include <cstdarg>
#include <cstdio>

#include <zephel/core/Manager.h>

namespace zp {

class LogManager : public Manager {
 public:
  static LogManager& getInstance();
  ~LogManager() override;

  int startUp() override;
  void shutDown() override;

  void setFlush(bool do_flush = true);
  // Diagnostics carry levels 1 to 30; the engine runs at 0, where only the
  // messages without a level are written. Raising it shows the diagnostics.
  void setLogLevel(int new_log_level);
  int getLogLevel() const;

  // A message with a level: written only when the level is at most log_level.
  // Returns the number of characters of the message, or -1 if a write failed.
  int writeLog(int log_level, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
  // A message without a level: always written.
  int writeLog(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

 private:
  LogManager();

  int writeLine(int level, const char* fmt, va_list args) __attribute__((format(printf, 3, 0)));

  bool do_flush;
  int log_level;
  bool log_time_string;
  bool log_step_count;
  FILE* p_f;
};

}  // namespace zp
