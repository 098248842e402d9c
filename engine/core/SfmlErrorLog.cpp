/*
 * Collects SFML's error text under a mutex until a flush, or until 4096 characters arrive.
 * takeMessage folds that text into one line, drops repeats using seen, and then writes, keeps or
 * counts the message. writeKept empties kept only on the log thread and only while the log manager
 * is started.
 */
#include "core/SfmlErrorLog.h"

#include <sstream>

#include <SFML/System/Err.hpp>

#include <zephel/core/LogManager.h>

namespace zp {

namespace {

// Text that never gets flushed still becomes a message at this length.
constexpr size_t MAX_MESSAGE_LENGTH = 4096;

// The lines of a message without their surrounding white space, the empty
// ones left out, joined by single spaces: one log line.
std::string oneLine(const std::string& text) {
  // "  Failed to load\n\n  image a.png\r\n" becomes "Failed to load image a.png".
  std::istringstream in(text);
  std::string line, result;
  while (std::getline(in, line)) {
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) continue;
    const size_t last = line.find_last_not_of(" \t\r");
    if (!result.empty()) result += ' ';
    result += line.substr(first, last - first + 1);
  }
  return result;
}

}  // namespace

SfmlErrorLog::SfmlErrorLog() : log_thread(std::this_thread::get_id()), dropped(0) {}

SfmlErrorLog& SfmlErrorLog::getInstance() {
  // Never deleted. The constructor records the calling thread as log_thread, so the thread that
  // reaches this point first is the one that writes.
  static SfmlErrorLog* p_instance = new SfmlErrorLog;
  return *p_instance;
}

void SfmlErrorLog::install() {
  SfmlErrorLog& instance = getInstance();
  // Installing again leaves the buffer as it is and only writes what was kept.
  if (sf::err().rdbuf() != &instance) sf::err().rdbuf(&instance);
  std::lock_guard<std::mutex> lock(instance.mutex);
  instance.writeKept();
}

int SfmlErrorLog::overflow(int c) {
  // Returning not_eof keeps the stream from treating an eof write as a failure.
  if (c == traits_type::eof()) return traits_type::not_eof(c);
  std::lock_guard<std::mutex> lock(mutex);
  text += static_cast<char>(c);
  if (text.size() >= MAX_MESSAGE_LENGTH) takeMessage();
  return c;
}

std::streamsize SfmlErrorLog::xsputn(const char* s, std::streamsize n) {
  std::lock_guard<std::mutex> lock(mutex);
  text.append(s, static_cast<size_t>(n));
  if (text.size() >= MAX_MESSAGE_LENGTH) takeMessage();
  return n;
}

int SfmlErrorLog::sync() {
  std::lock_guard<std::mutex> lock(mutex);
  takeMessage();
  return 0;
}

void SfmlErrorLog::takeMessage() {
  const std::string message = oneLine(text);
  text.clear();
  // Kept messages go out before the new one, so the log keeps the order in which they arrived.
  writeKept();
  // seen.insert returns false in its second member when the message was already logged, kept or
  // counted once.
  if (message.empty() || !seen.insert(message).second) return;
  if (canWrite())
    LogManager::getInstance().writeLog("sf::err(): %s", message.c_str());
  else if (static_cast<int>(kept.size()) < MAX_KEPT_MESSAGES)
    kept.push_back(message);
  else
    dropped++;
}

void SfmlErrorLog::writeKept() {
  if (!canWrite()) return;
  LogManager& log_manager = LogManager::getInstance();
  for (const std::string& message : kept) log_manager.writeLog("sf::err(): %s", message.c_str());
  kept.clear();
  if (dropped > 0) log_manager.writeLog("sf::err(): %d more messages were dropped.", dropped);
  dropped = 0;
}

bool SfmlErrorLog::canWrite() const {
  // A thread other than log_thread, or a log manager that is not started, sends messages to kept
  // instead.
  return std::this_thread::get_id() == log_thread && LogManager::getInstance().isStarted();
}

}  // namespace zp
