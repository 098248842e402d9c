/// \class zp::LogManager
/// Writes the engine's and the game's messages to one plain-text log, each line
/// stamped with the time and the game loop's step count. Before the file is
/// open and after it is closed, lines go to the standard error stream.
///
/// A line reads "HH:MM:SS step message", the step right-aligned in four places:
/// \code
/// zp::LogManager& log_manager = zp::LogManager::getInstance();
/// log_manager.writeLog("Hero::eventHandler(): Error! No sprite '%s'.", "hero");  // always written
/// log_manager.writeLog(5, "Hero::eventHandler(): moved to %d.", 3);             // only at level 5 or more
/// \endcode
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

#include <zephel/core/Manager.h>

namespace zp {

class LogManager : public Manager {
 public:
  /// The one instance, created at the first call and alive until the program exits.
  static LogManager& getInstance();
  /// Closes the file if it is still open.
  ~LogManager() override;

  /// Opens the log file for writing, emptying it: the file named by the
  /// environment variable ZEPHEL_LOG when it is set (even to an empty name),
  /// else the configuration's "logfile". 0 on success; -1 when already
  /// started ("LogManager::startup(): Warning! LogManager already started.") or
  /// when the file cannot be opened
  /// ("LogManager::startup(): Warning! Unable to open file '%s'.").
  int startUp() override;
  /// Closes the file; later lines go to the standard error stream.
  void shutDown() override;

  /// Whether every line is flushed as it is written (off until set), so that
  /// the log is complete even if the program dies. Turning it on also writes
  /// out at once the lines held so far. Without it, lines are held in memory
  /// and written in blocks; a crash signal still writes them out first.
  void setFlush(bool do_flush = true);
  /// The name of the open log file; empty while none is open.
  std::string getLogFile() const;
  /// The last message written without a level (a refusal, an error or a
  /// warning) since start-up, without its stamps; empty when there was none.
  std::string getLastError() const;
  /// Diagnostics carry levels 1 to 30; the engine runs at 0, where only the
  /// messages without a level are written. Raising it shows the diagnostics.
  void setLogLevel(int new_log_level);
  /// The level set last; 0 unless changed.
  int getLogLevel() const;

  /// A message with a level, in printf's format: written only when the level
  /// is at most the log level. Returns the number of characters of the
  /// message (0 when it was not written), or -1 if a write failed.
  int writeLog(int log_level, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
  /// A message without a level, in printf's format: always written. Returns
  /// the number of characters of the message, or -1 if a write failed.
  int writeLog(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

 private:
  LogManager();

  int writeLine(int level, bool unlevelled, const char* fmt, va_list args) __attribute__((format(printf, 4, 0)));
  // Writes the lines held to the file; false when the write failed.
  bool writeHeld();
  // What a crash signal runs: the held lines straight to the file.
  static void writeHeldOnSignal();

  // Lines waiting to be written to the file, so that a crash can still write
  // them (a stream's own buffer cannot be reached from a signal handler).
  static constexpr size_t HELD_SIZE = 64 * 1024;

  bool do_flush;
  int log_level;
  bool log_time_string;
  bool log_step_count;
  FILE* p_f;
  std::string filename;
  std::string last_error;
  char held[HELD_SIZE];
  size_t held_length;
};

}  // namespace zp
