/*
 * Gathers engine helpers: a version string, a clock string, the reading of "key:value," attribute
 * text, escaping so that values survive that reading, number parsing that clamps, and toString
 * forms. match caches the items of the last text it parsed in globals. matchKeepingSpaces parses
 * its own text each time and keeps the spacing inside the value.
 */
#include <zephel/core/utility.h>

#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <sstream>
#include <vector>

#include <zephel/core/LogManager.h>
#include "core/hexDigit.h"

namespace zp {

namespace {

constexpr float ZEPHEL_VERSION = 4.16f;

}  // namespace

std::string engineVersion() {
  char text[16];
  std::snprintf(text, sizeof(text), "%.2f", static_cast<double>(ZEPHEL_VERSION));
  return text;
}

const char* getTimeString() {
  // One static buffer serves every caller, so each call overwrites the text returned by the one
  // before.
  static char time_str[30];
  time_t now = time(nullptr);
  struct tm local;
  // localtime_r fills the caller's struct instead of a shared one.
  if (now == static_cast<time_t>(-1) || localtime_r(&now, &local) == nullptr) {
    std::snprintf(time_str, sizeof(time_str), "(time error)");
    return time_str;
  }
  std::snprintf(time_str, sizeof(time_str), "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return time_str;
}

namespace {

// The items of the text that match() parsed last; replaced by the next parse.
std::string* p_match_keys = nullptr;
std::string* p_match_values = nullptr;
int match_count = 0;

// delete[] of a null pointer does nothing, so this can run before any parse.
void forgetMatchCache() {
  delete[] p_match_keys;
  delete[] p_match_values;
  p_match_keys = nullptr;
  p_match_values = nullptr;
  match_count = 0;
}

// Splits a text without white space, as a C string, into the items of the
// attribute text: at ",", empty items skipped; the key is the first run of
// characters other than ":" (leading ":" skipped), the value the next run.
// Calls item(key, value) for each item with a key, value null when it has
// none, until item returns false. The buffer is cut up in place.
template <typename Item>
void splitItems(char* buffer, Item item) {
  LogManager& log_manager = LogManager::getInstance();
  int count = 0;
  // Separate strtok_r states let the ":" split inside an item run without disturbing the walk over
  // ",".
  char* item_state = nullptr;
  for (char* p_element = strtok_r(buffer, ",", &item_state); p_element != nullptr;
       p_element = strtok_r(nullptr, ",", &item_state)) {
    log_manager.writeLog(25, "\titem number %d", count);
    log_manager.writeLog(28, "\tp_element is '%s' (%p)", p_element, static_cast<void*>(p_element));
    char* token_state = nullptr;
    char* token = strtok_r(p_element, ":", &token_state);
    log_manager.writeLog(28, "\ttoken is '%s' (%p)", token != nullptr ? token : "(null)", static_cast<void*>(token));
    // An item made only of ":" gives no token and is neither counted nor passed on.
    if (token == nullptr) continue;
    log_manager.writeLog(25, "\tkey %s", token);
    // For "a:b:c", the key is "a", the value is "b", and "c" is ignored.
    const char* value = strtok_r(nullptr, ":", &token_state);
    log_manager.writeLog(25, "\tval %s", value != nullptr ? value : "");
    count++;
    if (!item(token, value)) return;
  }
}

}  // namespace

std::string match(std::string text, std::string key) {
  LogManager& log_manager = LogManager::getInstance();
  log_manager.writeLog(25, "match(\"%s\", \"%s\")", text.c_str(), key.c_str());

  // An empty text skips parsing and searches the items cached from the previous call.
  if (!text.empty()) {
    std::string stripped;
    stripped.reserve(text.size());
    for (char c : text)
      if (!std::isspace(static_cast<unsigned char>(c))) stripped += c;

    forgetMatchCache();
    // One more than the number of commas is an upper bound on the item count, since empty items
    // are skipped.
    int n = 1;
    for (char c : stripped)
      if (c == ',') n++;
    log_manager.writeLog(25, "match(): number of elements allocated is %d", n);
    p_match_keys = new (std::nothrow) std::string[n];
    if (p_match_keys == nullptr) {
      log_manager.writeLog("match(): unable to allocate key array!");
      forgetMatchCache();
      return "";
    }
    p_match_values = new (std::nothrow) std::string[n];
    if (p_match_values == nullptr) {
      log_manager.writeLog("match(): unable to allocate val array!");
      forgetMatchCache();
      return "";
    }
    // strtok_r writes into its buffer, so it works on this copy, which is freed after parsing.
    char* buffer = strdup(stripped.c_str());
    if (buffer == nullptr) {
      log_manager.writeLog("match(): Unable to call strdup()!");
      return "";
    }

    // match_count was set back to 0 by forgetMatchCache above, so the items fill the fresh arrays
    // from index 0.
    splitItems(buffer, [](const char* item_key, const char* value) {
      p_match_keys[match_count] = item_key;
      p_match_values[match_count] = value != nullptr ? value : "";
      match_count++;
      return true;
    });

    log_manager.writeLog(25, "match(): parsed.");
    for (int i = 0; i < match_count; i++)
      log_manager.writeLog(28, "\t%d  %s : %s", i, p_match_keys[i].c_str(), p_match_values[i].c_str());
    std::free(buffer);
  }

  log_manager.writeLog(25, "match(): Looking for match '%s' among %d items.", key.c_str(), match_count);
  // When a key appears twice, the first item wins.
  for (int i = 0; i < match_count; i++) {
    log_manager.writeLog(28, "match(): %d: %s == %s?", i, p_match_keys[i].c_str(), key.c_str());
    if (p_match_keys[i] == key) return p_match_values[i];
  }
  return "";
}

std::string matchKeepingSpaces(const std::string& text, const std::string& key) {
  LogManager::getInstance().writeLog(25, "matchKeepingSpaces(\"%s\", \"%s\")", text.c_str(), key.c_str());
  // The text without white space, as match() reads it, and where each of its
  // characters stood in the text.
  std::vector<char> buffer;
  // at[j] is the position in text of buffer[j], which lets a value found in the stripped buffer be
  // traced back into the original.
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < text.size(); i++) {
    if (std::isspace(static_cast<unsigned char>(text[i]))) continue;
    buffer.push_back(text[i]);
    at.push_back(i);
  }
  buffer.push_back('\0');

  std::string result;
  splitItems(buffer.data(), [&](const char* item_key, const char* value) {
    if (key != item_key) return true;
    // The first item with the key ends the search. If it has no value, the result is empty.
    if (value == nullptr) return false;
    // From the value's first character to its last in the text, each run of
    // white space as one space.
    const std::size_t first = at[static_cast<std::size_t>(value - buffer.data())];
    // For "name: big  red ship,", the buffer holds "name:bigredship", and the value spans text
    // from the 'b' to the 'p', giving "big red ship".
    const std::size_t last = at[static_cast<std::size_t>(value - buffer.data()) + std::strlen(value) - 1];
    bool in_space = false;
    for (std::size_t i = first; i <= last; i++) {
      if (std::isspace(static_cast<unsigned char>(text[i]))) {
        in_space = true;
        continue;
      }
      if (in_space) result += ' ';
      in_space = false;
      result += text[i];
    }
    return false;
  });
  return result;
}

namespace {

// The bytes that match() would lose or split at, and the escape's own sign.
bool needsEscape(unsigned char c) { return std::isspace(c) || c == ',' || c == ':' || c == '%'; }

}  // namespace

std::string escapeValue(const std::string& text) {
  // Each escaped byte becomes % followed by two upper-case hex digits: ',' becomes "%2C" and a
  // space becomes "%20".
  static const char DIGITS[] = "0123456789ABCDEF";
  std::string value;
  value.reserve(text.size());
  for (char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (!needsEscape(byte)) {
      value += c;
      continue;
    }
    value += '%';
    value += DIGITS[byte >> 4];
    value += DIGITS[byte & 0x0F];
  }
  return value;
}

std::string unescapeValue(const std::string& value) {
  std::string text;
  text.reserve(value.size());
  for (size_t i = 0; i < value.size(); i++) {
    // The two digits must both lie inside value; a '%' near the end is copied as it stands.
    if (value[i] == '%' && i + 2 < value.size()) {
      const int high = hexDigit(value[i + 1]);
      const int low = hexDigit(value[i + 2]);
      // Only the bytes that escapeValue encodes are decoded, so "%41" stays as it is.
      if (high >= 0 && low >= 0 && needsEscape(static_cast<unsigned char>(high * 16 + low))) {
        text += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    text += value[i];
  }
  return text;
}

int parseInt(const std::string& text) {
  // Text with no number gives 0. The clamp matters where long is wider than int.
  long value = std::strtol(text.c_str(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

float parseFloat(const std::string& text) {
  double value = std::strtod(text.c_str(), nullptr);
  // NaN passes through unchanged. Values beyond float's range, including strtod's HUGE_VAL, become
  // infinities of the same sign.
  if (std::isnan(value)) return static_cast<float>(value);
  if (value > FLT_MAX) return HUGE_VALF;
  if (value < -FLT_MAX) return -HUGE_VALF;
  return static_cast<float>(value);
}

std::string toString(int i) { return std::to_string(i); }

std::string toString(float f) {
  std::ostringstream ss;
  // The stream keeps its default six significant digits, so 3.14159265f becomes "3.14159".
  ss << f;
  return ss.str();
}

std::string toString(bool b) { return b ? "true" : "false"; }

std::string toString(const Path& path) {
  std::string result;
  for (int i = 0; i < path.getNodeCount(); i++) {
    Vector node = path.getNode(i);
    // Nodes (1,2) and (3,4) give "1 2|3 4|", with a "|" after every node.
    result += toString(node.getX()) + " " + toString(node.getY()) + "|";
  }
  return result;
}

}  // namespace zp
