/// \class zp::SfmlErrorLog
/// Takes what SFML writes to its error stream into the engine's log, each
/// distinct message once, so that none of it reaches the player's terminal.
/// One instance, made by install and never destroyed, since SFML may still
/// write while the program's static objects are being torn down. The game
/// manager installs it at start-up.
#pragma once

#include <mutex>
#include <set>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

namespace zp {

/// Most distinct messages kept while they cannot be written; later ones are
/// counted.
constexpr int MAX_KEPT_MESSAGES = 100;

class SfmlErrorLog : public std::streambuf {
 public:
  SfmlErrorLog(const SfmlErrorLog&) = delete;
  SfmlErrorLog& operator=(const SfmlErrorLog&) = delete;

  /// Points SFML's error stream here; the thread that calls it first is the one
  /// that writes to the log. A message is what SFML writes up to a flush, its
  /// lines joined by spaces, logged as "sf::err(): <message>". Messages that
  /// come while no log is open, or from another thread, are kept and written
  /// when this thread next passes with a log open: at its next message, or at
  /// the next call of install. Past MAX_KEPT_MESSAGES they are only counted,
  /// and "sf::err(): %d more messages were dropped." says how many.
  static void install();

 protected:
  /// Adds one character to the message under way; returns it (eof is ignored).
  int overflow(int c) override;
  /// Adds n characters to the message under way; returns n.
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  /// A flush: the text so far becomes one message. Always 0.
  int sync() override;

 private:
  SfmlErrorLog();
  static SfmlErrorLog& getInstance();

  // The text since the last flush becomes one message: written, kept or, if
  // seen before, forgotten. The caller holds the mutex.
  void takeMessage();
  // Writes the kept messages when this thread may write to an open log. The
  // caller holds the mutex.
  void writeKept();
  bool canWrite() const;

  std::mutex mutex;
  std::thread::id log_thread;
  std::string text;
  std::set<std::string> seen;
  std::vector<std::string> kept;
  int dropped;
};

}  // namespace zp
