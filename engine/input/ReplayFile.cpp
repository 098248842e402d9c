/*
 * Reads and writes the replay format. A six-line header (format version, engine, seed, cells,
 * frame time, escaped config) is followed by numbered runs. Each entry line gives a step and then
 * a key, text, mouse, button, close, path or network entry, and an 'end' line closes a run. Values
 * are written by their table names, or as plain numbers for values a table lacks, and read back
 * the same way. parse checks the text line by line and stops at the first problem, with a message
 * naming its line; a last line without a line feed is dropped with a warning.
 */
#include <zephel/input/ReplayFile.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <zephel/events/EventKeyboard.h>
#include <zephel/events/EventMouse.h>
#include <zephel/events/EventText.h>

namespace zp {

namespace {

// Engine key names by value, as the file writes them.
const char* const KEY_NAMES[] = {
    "SPACE",       "RETURN",
    "ESCAPE",      "TAB",
    "LEFTARROW",   "RIGHTARROW",
    "UPARROW",     "DOWNARROW",
    "PAUSE",       "MINUS",
    "PLUS",        "TILDE",
    "PERIOD",      "COMMA",
    "SLASH",       "EQUAL",
    "BACKSLASH",   "MULTIPLY",
    "QUOTE",       "SEMICOLON",
    "LEFTCONTROL", "RIGHTCONTROL",
    "LEFTSHIFT",   "RIGHTSHIFT",
    "F1",          "F2",
    "F3",          "F4",
    "F5",          "F6",
    "F7",          "F8",
    "F9",          "F10",
    "F11",         "F12",
    "A",           "B",
    "C",           "D",
    "E",           "F",
    "G",           "H",
    "I",           "J",
    "K",           "L",
    "M",           "N",
    "O",           "P",
    "Q",           "R",
    "S",           "T",
    "U",           "V",
    "W",           "X",
    "Y",           "Z",
    "NUM1",        "NUM2",
    "NUM3",        "NUM4",
    "NUM5",        "NUM6",
    "NUM7",        "NUM8",
    "NUM9",        "NUM0",
    "BACKSPACE",
};
// The count comes from the array, so keyName and readKey follow any change to the table.
constexpr int KEY_NAME_COUNT = static_cast<int>(sizeof(KEY_NAMES) / sizeof(KEY_NAMES[0]));

// An action or button value is its index in these tables, so key action 1 is written as "released"
// and read back as 1.
const char* const KEY_ACTIONS[] = {"pressed", "released", "down"};
const char* const MOUSE_ACTIONS[] = {"clicked", "pressed", "moved"};
const char* const BUTTONS[] = {"left", "right", "middle"};

// A name from the table, or the number itself for values the table lacks
// (keys without an engine meaning are still delivered).
template <size_t N>
std::string nameOf(const char* const (&names)[N], int value) {
  // A value outside the table is written as a number: nameOf(BUTTONS, 5) gives "5".
  if (value >= 0 && value < static_cast<int>(N)) return names[value];
  return std::to_string(value);
}

std::string keyName(int key) {
  if (key >= 0 && key < KEY_NAME_COUNT) return KEY_NAMES[key];
  return std::to_string(key);
}

std::string buttonName(int button) {
  // "none" is checked before the table, so the undefined button is written as "none" whatever its
  // value.
  if (button == Mouse::UNDEFINED_MOUSE_BUTTON) return "none";
  return nameOf(BUTTONS, button);
}

// The whole text as an int, or false.
bool readInt(const std::string& text, int& value) {
  // The empty text needs this check, since strtol would accept it as 0 with end already at the
  // terminator.
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  // The INT range check matters where long is wider than int: "3000000000" fits a 64-bit long but
  // is rejected here.
  if (errno != 0 || *end != '\0' || v < INT_MIN || v > INT_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

bool readFloat(const std::string& text, float& value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  float v = std::strtof(text.c_str(), &end);
  // isfinite rejects "inf" and "nan", which strtof would otherwise accept.
  if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// A name of the table (its index), or a plain number.
template <size_t N>
bool readName(const char* const (&names)[N], const std::string& text, int& value) {
  // A name is tried first and a number second, so "released" and "1" both read as action 1.
  for (size_t i = 0; i < N; i++)
    if (text == names[i]) {
      value = static_cast<int>(i);
      return true;
    }
  return readInt(text, value);
}

bool readKey(const std::string& text, int& key) {
  for (int i = 0; i < KEY_NAME_COUNT; i++)
    if (text == KEY_NAMES[i]) {
      key = i;
      return true;
    }
  return readInt(text, key);
}

bool readButton(const std::string& text, int& button) {
  if (text == "none") {
    button = Mouse::UNDEFINED_MOUSE_BUTTON;
    return true;
  }
  return readName(BUTTONS, text, button);
}

std::vector<std::string> splitWords(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  // Spaces and tabs split words, runs of them count as one, and leading or trailing blanks make no
  // empty word: "  12  close" gives {"12", "close"}.
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) i++;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') i++;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// A character as "U+" and at least four hex digits: the file stays ASCII, and
// no character typed can break its lines or words.
std::string codePointName(char32_t code_point) {
  char buffer[16];
  // Four digits at least, more when needed: code point 0x1F600 becomes "U+1F600".
  std::snprintf(buffer, sizeof(buffer), "U+%04X", static_cast<unsigned>(code_point));
  return buffer;
}

// "U+" and four to six hex digits.
bool readCodePoint(const std::string& text, char32_t& code_point) {
  // A length of 6 to 8 means 4 to 6 hex digits in either case, so "U+00e9" reads as 0xE9; six
  // digits cannot overflow the unsigned long.
  if (text.size() < 6 || text.size() > 8 || text[0] != 'U' || text[1] != '+') return false;
  unsigned long value = 0;
  for (size_t i = 2; i < text.size(); i++) {
    const char c = text[i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (digit < 0) return false;
    value = value * 16 + static_cast<unsigned long>(digit);
  }
  code_point = static_cast<char32_t>(value);
  return true;
}

std::string lineError(int line, const std::string& what) { return "line " + std::to_string(line) + ": " + what; }

std::string formatFloat(float f) {
  // Nine significant digits read back to the same float.
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%.9g", static_cast<double>(f));
  return buffer;
}

}  // namespace

// A seed of -1 and zero sizes are the values parse starts from before it reads the header.
ReplayFile::ReplayFile() : seed(-1), columns(0), rows(0), frame_time(0), has_end(false) {}

std::string ReplayFile::escape(const std::string& text) {
  std::string result;
  // Backslash is doubled, so a literal backslash followed by n comes out as three characters,
  // while a real line feed becomes "\n"; the escaped text keeps the config on one line.
  for (char c : text) {
    if (c == '\\')
      result += "\\\\";
    else if (c == '\n')
      result += "\\n";
    else if (c == '\r')
      result += "\\r";
    else
      result += c;
  }
  return result;
}

std::string ReplayFile::unescape(const std::string& text) {
  std::string result;
  for (size_t i = 0; i < text.size(); i++) {
    // A trailing lone backslash is kept as it is, and an unknown escape gives its second
    // character, so "\t" reads back as "t".
    if (text[i] == '\\' && i + 1 < text.size()) {
      char next = text[++i];
      result += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    } else {
      result += text[i];
    }
  }
  return result;
}

std::string ReplayFile::formatHeader() const {
  // The six lines come in the fixed order that parse checks, one value each except cells.
  std::string header = "zephel-replay " + std::to_string(FORMAT_VERSION) + "\n";
  header += "engine " + engine_version + "\n";
  header += "seed " + std::to_string(seed) + "\n";
  header += "cells " + std::to_string(columns) + " " + std::to_string(rows) + "\n";
  header += "frame_time " + std::to_string(frame_time) + "\n";
  header += "config " + escape(config_text) + "\n";
  return header;
}

std::string ReplayFile::formatEntry(const ReplayEntry& entry) {
  // Run lines carry no step; every other line starts with its step.
  if (entry.kind == ReplayEntry::RUN) return "run " + std::to_string(entry.run) + "\n";
  std::string line = std::to_string(entry.step) + " ";
  switch (entry.kind) {
    case ReplayEntry::KEYBOARD:
      line += "key " + nameOf(KEY_ACTIONS, entry.action) + " " + keyName(entry.key);
      break;
    case ReplayEntry::MOUSE:
      line += "mouse " + nameOf(MOUSE_ACTIONS, entry.action) + " " + buttonName(entry.button) + " " +
              formatFloat(entry.x) + " " + formatFloat(entry.y);
      break;
    case ReplayEntry::BUTTON:
      line += "button " + buttonName(entry.button) + (entry.down ? " down" : " up");
      break;
    case ReplayEntry::CLOSE:
      line += "close";
      break;
    case ReplayEntry::PATH:
      line += "path " + std::to_string(entry.count);
      break;
    case ReplayEntry::NETWORK:
      line += "network";
      break;
    case ReplayEntry::TEXT:
      line += "text " + codePointName(entry.code_point);
      break;
    case ReplayEntry::RUN:
      break;
  }
  return line + "\n";
}

// For example, formatEnd(2, 340) gives "end 2 340\n".
std::string ReplayFile::formatEnd(int run, int step) {
  return "end " + std::to_string(run) + " " + std::to_string(step) + "\n";
}

bool ReplayFile::entryFor(const Event* p_event, int step, ReplayEntry& entry) {
  if (p_event == nullptr) return false;
  // The entry is reset so that no field of an earlier entry is carried over.
  entry = ReplayEntry();
  entry.step = step;
  // Only keyboard, text and mouse events are matched; any other event gives false, and recordEvent
  // then writes nothing.
  if (const auto* p_keyboard = dynamic_cast<const EventKeyboard*>(p_event)) {
    entry.kind = ReplayEntry::KEYBOARD;
    entry.action = p_keyboard->getKeyboardAction();
    entry.key = p_keyboard->getKey();
    return true;
  }
  if (const auto* p_text = dynamic_cast<const EventText*>(p_event)) {
    entry.kind = ReplayEntry::TEXT;
    entry.code_point = p_text->getCodePoint();
    return true;
  }
  if (const auto* p_mouse = dynamic_cast<const EventMouse*>(p_event)) {
    entry.kind = ReplayEntry::MOUSE;
    entry.action = p_mouse->getMouseAction();
    entry.button = p_mouse->getMouseButton();
    entry.x = p_mouse->getMousePosition().getX();
    entry.y = p_mouse->getMousePosition().getY();
    return true;
  }
  return false;
}

bool ReplayFile::parse(const std::string& text, std::string& error, std::string& warning) {
  *this = ReplayFile();
  error.clear();
  warning.clear();

  std::vector<std::string> lines;
  size_t start = 0;
  // A text ending in '\n' yields no empty last line, because the loop stops once start reaches the
  // end.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  // A final line with no line feed was being written when recording stopped.
  const bool last_cut = !text.empty() && text.back() != '\n';
  for (std::string& line : lines)
    if (!line.empty() && line.back() == '\r') line.pop_back();

  constexpr int HEADER_LINES = 6;
  if (lines.empty()) {
    error =
        lineError(1, "the file is empty; a replay begins with 'zephel-replay " + std::to_string(FORMAT_VERSION) + "'");
    return false;
  }
  if (last_cut && static_cast<int>(lines.size()) <= HEADER_LINES) {
    error = lineError(static_cast<int>(lines.size()), "the file ends in the middle of the header");
    return false;
  }

  // The header: six lines in a fixed order.
  std::vector<std::string> words = splitWords(lines[0]);
  if (words.empty() || words[0] != "zephel-replay") {
    error = lineError(1, "not a replay file: it must begin with 'zephel-replay'");
    return false;
  }
  int version = 0;
  if (words.size() != 2 || !readInt(words[1], version)) {
    error = lineError(1, "'zephel-replay' must be followed by the format version, a whole number");
    return false;
  }
  if (version != FORMAT_VERSION) {
    error = lineError(1, "format version " + std::to_string(version) + " is not one this engine reads (it reads " +
                             std::to_string(FORMAT_VERSION) + ")");
    return false;
  }
  // This length check comes after the version check, so a file of another kind or version gets
  // that error first.
  if (lines.size() < static_cast<size_t>(HEADER_LINES)) {
    error =
        lineError(static_cast<int>(lines.size()) + 1, "the header ends early: it has " + std::to_string(HEADER_LINES) +
                                                          " lines (zephel-replay, engine, seed, cells, "
                                                          "frame_time, config)");
    return false;
  }
  // expect takes a 0-based index and reports index + 1; it refills the shared words, which the
  // caller then reads from words[1] on.
  auto expect = [&](int index, const char* key, size_t values) -> bool {
    words = splitWords(lines[static_cast<size_t>(index)]);
    if (words.empty() || words[0] != key) {
      error = lineError(index + 1, std::string("expected the '") + key + "' line of the header");
      return false;
    }
    if (words.size() != values + 1) {
      error = lineError(index + 1, std::string("'") + key + "' takes " + std::to_string(values) +
                                       (values == 1 ? " value" : " values"));
      return false;
    }
    return true;
  };
  if (!expect(1, "engine", 1)) return false;
  engine_version = words[1];
  if (!expect(2, "seed", 1)) return false;
  if (!readInt(words[1], seed)) {
    error = lineError(3, "the seed '" + words[1] + "' is not a whole number");
    return false;
  }
  if (!expect(3, "cells", 2)) return false;
  if (!readInt(words[1], columns) || !readInt(words[2], rows) || columns <= 0 || rows <= 0) {
    error = lineError(4, "the cells are two whole numbers above 0, columns then rows");
    return false;
  }
  if (!expect(4, "frame_time", 1)) return false;
  if (!readInt(words[1], frame_time) || frame_time < 0) {
    error = lineError(5, "the frame time '" + words[1] + "' is not a whole number of milliseconds");
    return false;
  }
  const std::string& config_line = lines[5];
  // The config line is matched by prefix, not split into words, so its text keeps its spaces and
  // tabs; a bare "config" gives empty text.
  if (config_line != "config" && config_line.compare(0, 7, "config ") != 0) {
    error = lineError(6, "expected the 'config' line of the header");
    return false;
  }
  config_text = config_line.size() > 7 ? unescape(config_line.substr(7)) : "";

  // The entries, in the order they happened.
  size_t count = lines.size();
  // The cut last line is left out of the loop below.
  if (last_cut) {
    count--;
    warning = lineError(static_cast<int>(lines.size()),
                        "cut short (no end of line), left out: the recording stopped while writing it");
  }
  int run = 0;
  int last_step = 0;
  bool run_ended = false;
  for (size_t i = HEADER_LINES; i < count; i++) {
    const int number = static_cast<int>(i) + 1;
    const std::string& line = lines[i];
    words = splitWords(line);
    // Blank lines and lines whose first word starts with '#' are skipped before the run_ended
    // check, so they may follow an 'end'.
    if (words.empty() || words[0][0] == '#') continue;
    if (run_ended && words[0] != "run") {
      error = lineError(number, "after the 'end' of run " + std::to_string(run) + " only 'run " +
                                    std::to_string(run + 1) + "' may come");
      return false;
    }
    ReplayEntry entry;
    entry.line = number;
    if (words[0] == "run") {
      int next = 0;
      if (words.size() != 2 || !readInt(words[1], next)) {
        error = lineError(number, "'run' takes one whole number");
        return false;
      }
      // Runs must count up from 1 with no gap, so the first one must be "run 1".
      if (next != run + 1) {
        error = lineError(number, "run " + std::to_string(next) + " follows run " + std::to_string(run) +
                                      ": runs are numbered 1, 2, 3 ... in order");
        return false;
      }
      run = next;
      // Steps start again with each run, so a new run may go back to step 0.
      last_step = 0;
      run_ended = false;
      // Every run gets a -1 in run_ends until its 'end' line, so run_ends[k] holds run k+1's last
      // step, or -1 if it was never closed.
      run_ends.push_back(-1);
      entry.kind = ReplayEntry::RUN;
      entry.run = run;
      entries.push_back(entry);
      continue;
    }
    if (words[0] == "end") {
      int end_run = 0;
      int end_step = 0;
      if (words.size() != 3 || !readInt(words[1], end_run) || !readInt(words[2], end_step)) {
        error = lineError(number, "'end' takes two whole numbers, the run and its last step");
        return false;
      }
      // An end step below the last entry's step fails: entries up to step 40 followed by "end 1
      // 35" are rejected.
      if (run == 0 || end_run != run || end_step < last_step) {
        error = lineError(number, "'end " + words[1] + " " + words[2] + "' does not close the current run (run " +
                                      std::to_string(run) + ", last entry at step " + std::to_string(last_step) + ")");
        return false;
      }
      run_ends.back() = end_step;
      run_ended = true;
      continue;
    }

    if (!readInt(words[0], entry.step) || entry.step < 0) {
      error = lineError(number, "'" + words[0] + "' is neither a step number nor 'run' or 'end'");
      return false;
    }
    if (run == 0) {
      error = lineError(number, "an entry before the first 'run' line");
      return false;
    }
    if (entry.step < last_step) {
      error = lineError(number, "step " + std::to_string(entry.step) + " comes after step " +
                                    std::to_string(last_step) + ": steps must not go back within a run");
      return false;
    }
    if (words.size() < 2) {
      error = lineError(number, "step " + words[0] + " has no entry after it");
      return false;
    }
    entry.run = run;
    const std::string& kind = words[1];
    // fields counts the words after the step and the kind: "7 key pressed A" has 4 words, which is
    // 2 fields.
    auto fields = [&](size_t n) -> bool {
      if (words.size() == n + 2) return true;
      error = lineError(number, "'" + kind + "' takes " + std::to_string(n) + (n == 1 ? " field" : " fields") +
                                    ", this line has " + std::to_string(words.size() - 2));
      return false;
    };
    auto bad = [&](const std::string& what) {
      error = lineError(number, what);
      return false;
    };
    if (kind == "key") {
      if (!fields(2)) return false;
      entry.kind = ReplayEntry::KEYBOARD;
      if (!readName(KEY_ACTIONS, words[2], entry.action))
        return bad("'" + words[2] + "' is no key action (pressed, released, down)");
      if (!readKey(words[3], entry.key)) return bad("'" + words[3] + "' is no key");
    } else if (kind == "text") {
      if (!fields(1)) return false;
      entry.kind = ReplayEntry::TEXT;
      if (!readCodePoint(words[2], entry.code_point) || !EventText::isText(entry.code_point))
        return bad("'" + words[2] + "' is no character typed (U+ and its code point in hex, not a control character)");
    } else if (kind == "mouse") {
      if (!fields(4)) return false;
      entry.kind = ReplayEntry::MOUSE;
      if (!readName(MOUSE_ACTIONS, words[2], entry.action))
        return bad("'" + words[2] + "' is no mouse action (clicked, pressed, moved)");
      if (!readButton(words[3], entry.button))
        return bad("'" + words[3] + "' is no mouse button (left, right, middle, none)");
      if (!readFloat(words[4], entry.x) || !readFloat(words[5], entry.y))
        return bad("the position '" + words[4] + " " + words[5] + "' is not two numbers");
    } else if (kind == "button") {
      if (!fields(2)) return false;
      entry.kind = ReplayEntry::BUTTON;
      // The test on entry.button < 0 refuses "none" and negative numbers in button lines, though
      // mouse lines accept them.
      if (!readButton(words[2], entry.button) || entry.button < 0)
        return bad("'" + words[2] + "' is no mouse button (left, right, middle)");
      if (words[3] != "down" && words[3] != "up") return bad("a button is 'down' or 'up', not '" + words[3] + "'");
      entry.down = words[3] == "down";
    } else if (kind == "close") {
      if (!fields(0)) return false;
      entry.kind = ReplayEntry::CLOSE;
    } else if (kind == "path") {
      if (!fields(1)) return false;
      entry.kind = ReplayEntry::PATH;
      if (!readInt(words[2], entry.count) || entry.count < 0)
        return bad("'" + words[2] + "' is no count of search steps");
    } else if (kind == "network") {
      if (!fields(0)) return false;
      entry.kind = ReplayEntry::NETWORK;
    } else {
      return bad("unknown entry '" + kind + "' (key, text, mouse, button, close, path, network)");
    }
    // Only entry lines move last_step on; 'run' and 'end' lines do not.
    last_step = entry.step;
    entries.push_back(entry);
  }
  // has_end is true only when the last run was closed by an 'end' line.
  has_end = run_ended;
  return true;
}

}  // namespace zp
