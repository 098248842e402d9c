#include "platform/terminal.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <new>
#include <vector>

#include <langinfo.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/signals.h"

// The wide-character calls read typed text a whole character at a time.
#define NCURSES_WIDECHAR 1
#include <curses.h>
// After the curses header; it defines a macro for every capability's name.
#include <term.h>

namespace zp {
namespace platform {

namespace {

// Mouse reporting of every movement (1003) is switched on by hand: the curses
// library knows presses and releases only. Its reports come in the SGR form
// (1006) that the library asks for; both are switched off again, with the
// library's own (1000).
const char MOUSE_MOTION_ON[] = "\033[?1003h";
const char MOUSE_OFF[] = "\033[?1003l\033[?1006l\033[?1000l";

// Everything a signal handler needs is prepared when the terminal is opened,
// so that giving it back takes only write() and tcsetattr(), which are safe
// in a handler.
SCREEN* p_screen = nullptr;
// Keys are read through a window of their own that is never drawn in: reading
// through the screen's main window would first send whatever has been drawn
// into it so far, half a frame.
WINDOW* p_input_window = nullptr;
FILE* p_out = nullptr;
int out_fd = -1;
struct termios saved_settings;
bool settings_saved = false;
char leave_sequence[512];
size_t leave_length = 0;
volatile sig_atomic_t terminal_taken = 0;
bool exit_hook_registered = false;

// Appends a terminal capability's string, when the terminal has it.
void appendCapability(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return;
  const size_t length = std::strlen(value);
  if (leave_length + length >= sizeof leave_sequence) return;
  std::memcpy(leave_sequence + leave_length, value, length);
  leave_length += length;
}

// The last resort, for a signal or an exit that skipped terminalClose: the
// sequences that undo the modes, then the settings from before.
void giveBackRaw() {
  if (!terminal_taken) return;
  terminal_taken = 0;
  writeAll(out_fd, leave_sequence, leave_length);
  if (settings_saved) tcsetattr(out_fd, TCSANOW, &saved_settings);
}

void onExit() { giveBackRaw(); }

// The locale's character type from before terminalOpen, when it was changed.
char saved_ctype[256];
bool ctype_changed = false;

bool localeIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

void chooseCharacterLocale() {
  if (localeIsUtf8()) return;
  const char* before = std::setlocale(LC_CTYPE, nullptr);
  if (before == nullptr) before = "C";
  // A name too long to keep could not be put back: the locale stays.
  if (std::strlen(before) >= sizeof saved_ctype) return;
  std::strcpy(saved_ctype, before);
  ctype_changed = true;
  const char* chosen = std::setlocale(LC_CTYPE, "");
  if (localeIsUtf8()) return;
  if (chosen == nullptr || std::strcmp(chosen, "C") == 0 || std::strcmp(chosen, "POSIX") == 0)
    std::setlocale(LC_CTYPE, "C.UTF-8");
}

void restoreCharacterLocale() {
  if (!ctype_changed) return;
  std::setlocale(LC_CTYPE, saved_ctype);
  ctype_changed = false;
}

// A compiled terminal description (the format the library reads from its
// database) in little-endian shorts and, for numbers, 32-bit integers, which
// colours as 24-bit values need.
class Description {
 public:
  void add16(int value) {
    bytes += static_cast<char>(value & 0xff);
    bytes += static_cast<char>((value >> 8) & 0xff);
  }
  void add32(long value) {
    for (int i = 0; i < 4; i++) bytes += static_cast<char>((value >> (8 * i)) & 0xff);
  }
  void addText(const std::string& text) {
    bytes += text;
    bytes += '\0';
  }
  void alignEven() {
    if (bytes.size() % 2 != 0) bytes += '\0';
  }
  std::string bytes;
};

// Strings of a description: their offsets into one table (-1 absent, -2
// cancelled, as the library's own entries have them).
bool tableOf(const std::vector<const char*>& strings, std::vector<int>& offsets, std::string& table) {
  for (const char* text : strings) {
    if (text == nullptr) {
      offsets.push_back(-1);
    } else if (text == reinterpret_cast<const char*>(-1)) {
      offsets.push_back(-2);
    } else {
      offsets.push_back(static_cast<int>(table.size()));
      table += text;
      table += '\0';
    }
  }
  // Offsets are signed shorts.
  return table.size() < 32768;
}

int nameIndex(NCURSES_CONST char* const* names, const char* name) {
  for (int i = 0; names[i] != nullptr; i++)
    if (std::strcmp(names[i], name) == 0) return i;
  return -1;
}

// The description that the library read last (setupterm), with colours as
// 24-bit values: 16,777,216 colours and the foreground and background
// sequences of red, green and blue, under the name type first. Every other
// capability, the terminal's extended ones (keys with modifiers and the like)
// among them, as it was. False when it has no colour sequences to start from
// or does not fit the format.
bool directColorDescription(const char* type, std::string& hex) {
  // Read-only, as the header allows; the first member of a terminal is its
  // description.
  const TERMTYPE* p_type = reinterpret_cast<const TERMTYPE*>(cur_term);
  if (p_type == nullptr) return false;
  const int bool_count = p_type->num_Booleans - p_type->ext_Booleans;
  const int number_count = p_type->num_Numbers - p_type->ext_Numbers;
  const int string_count = p_type->num_Strings - p_type->ext_Strings;
  std::vector<int> booleans(p_type->Booleans, p_type->Booleans + bool_count);
  std::vector<long> numbers(p_type->Numbers, p_type->Numbers + number_count);
  std::vector<const char*> strings(p_type->Strings, p_type->Strings + string_count);
  const int setaf = nameIndex(strnames, "setaf");
  const int setab = nameIndex(strnames, "setab");
  const int colors = nameIndex(numnames, "colors");
  const int pairs = nameIndex(numnames, "pairs");
  if (setaf < 0 || setab < 0 || colors < 0 || pairs < 0 || setaf >= string_count || setab >= string_count ||
      colors >= number_count || pairs >= number_count)
    return false;
  if (strings[setaf] == nullptr || strings[setab] == nullptr || strings[setaf] == reinterpret_cast<const char*>(-1) ||
      strings[setab] == reinterpret_cast<const char*>(-1))
    return false;
  // Below 8 the palette's colours, as xterm-direct has them; red, green and
  // blue in the form with semicolons, which every 24-bit terminal reads.
  static const char SET_FOREGROUND[] =
      "\033[%?%p1%{8}%<%t3%p1%d%e38;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;%p1%{255}%&%d%;m";
  static const char SET_BACKGROUND[] =
      "\033[%?%p1%{8}%<%t4%p1%d%e48;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;%p1%{255}%&%d%;m";
  strings[setaf] = SET_FOREGROUND;
  strings[setab] = SET_BACKGROUND;
  numbers[colors] = 0x1000000;
  numbers[pairs] = 0x10000;
  // The older colour sequences and the palette's redefinition have no place
  // in direct colour.
  for (const char* name : {"setf", "setb", "initc", "initp"}) {
    const int i = nameIndex(strnames, name);
    if (i >= 0 && i < string_count) strings[i] = nullptr;
  }
  const int ccc = nameIndex(boolnames, "ccc");
  if (ccc >= 0 && ccc < bool_count) booleans[ccc] = 0;

  std::vector<std::string> extended_names;
  std::vector<int> extended_booleans;
  std::vector<long> extended_numbers;
  std::vector<const char*> extended_strings;
  int name = 0;
  bool has_rgb = false;
  for (int i = 0; i < p_type->ext_Booleans + p_type->ext_Numbers + p_type->ext_Strings; i++)
    if (std::strcmp(p_type->ext_Names[i], "RGB") == 0) has_rgb = true;
  for (int i = 0; i < p_type->ext_Booleans; i++, name++) {
    extended_names.push_back(p_type->ext_Names[name]);
    extended_booleans.push_back(p_type->Booleans[bool_count + i]);
    if (extended_names.back() == "RGB") extended_booleans.back() = 1;
  }
  // The library takes red, green and blue values for colours where RGB is set
  // (as a number or a string it gives their bits, which stay).
  if (!has_rgb) {
    extended_names.push_back("RGB");
    extended_booleans.push_back(1);
  }
  for (int i = 0; i < p_type->ext_Numbers; i++, name++) {
    extended_names.push_back(p_type->ext_Names[name]);
    extended_numbers.push_back(p_type->Numbers[number_count + i]);
  }
  for (int i = 0; i < p_type->ext_Strings; i++, name++) {
    extended_names.push_back(p_type->ext_Names[name]);
    extended_strings.push_back(p_type->Strings[string_count + i]);
  }

  std::vector<int> offsets;
  std::string table;
  if (!tableOf(strings, offsets, table)) return false;
  // The extended part must start at an even offset.
  if (table.size() % 2 != 0) table += '\0';
  const std::string names = std::string(type) + "|" + p_type->term_names;
  Description out;
  // The magic number of a description with 32-bit numbers.
  out.add16(01036);
  out.add16(static_cast<int>(names.size() + 1));
  out.add16(bool_count);
  out.add16(number_count);
  out.add16(string_count);
  out.add16(static_cast<int>(table.size()));
  out.addText(names);
  for (int b : booleans) out.bytes += static_cast<char>(b > 0 ? 1 : 0);
  out.alignEven();
  for (long n : numbers) out.add32(n < 0 ? (n == -2 ? -2 : -1) : n);
  for (int offset : offsets) out.add16(offset);
  out.bytes += table;

  std::vector<int> value_offsets;
  std::string values;
  if (!tableOf(extended_strings, value_offsets, values)) return false;
  std::vector<int> name_offsets;
  std::string name_table;
  for (const std::string& n : extended_names) {
    name_offsets.push_back(static_cast<int>(name_table.size()));
    name_table += n;
    name_table += '\0';
  }
  if (values.size() + name_table.size() >= 32768) return false;
  out.add16(static_cast<int>(extended_booleans.size()));
  out.add16(static_cast<int>(extended_numbers.size()));
  out.add16(static_cast<int>(extended_strings.size()));
  out.add16(static_cast<int>(extended_strings.size() + extended_names.size()));
  out.add16(static_cast<int>(values.size() + name_table.size()));
  for (int b : extended_booleans) out.bytes += static_cast<char>(b > 0 ? 1 : 0);
  out.alignEven();
  for (long n : extended_numbers) out.add32(n < 0 ? (n == -2 ? -2 : -1) : n);
  for (int offset : value_offsets) out.add16(offset);
  for (int offset : name_offsets) out.add16(offset);
  out.bytes += values;
  out.bytes += name_table;

  // The library reads a description from TERMINFO when it is given as
  // "hex:" and the bytes.
  static const char DIGITS[] = "0123456789ABCDEF";
  hex = "hex:";
  hex.reserve(4 + out.bytes.size() * 2);
  for (char c : out.bytes) {
    const unsigned char byte = static_cast<unsigned char>(c);
    hex += DIGITS[byte >> 4];
    hex += DIGITS[byte & 15];
  }
  return true;
}

// Whether the description the library read last has colours as 24-bit values.
bool describesDirectColor() {
  return tigetnum(const_cast<char*>("colors")) >= 0x1000000 || tigetflag(const_cast<char*>("RGB")) > 0;
}

}  // namespace

namespace {
FILE* p_chosen_out = nullptr;
FILE* p_chosen_in = nullptr;
}  // namespace

void setTerminalStreams(FILE* out, FILE* in) {
  p_chosen_out = out;
  p_chosen_in = in;
}

FILE* terminalOutput() { return p_chosen_out != nullptr ? p_chosen_out : stdout; }

FILE* terminalInput() { return p_chosen_in != nullptr ? p_chosen_in : stdin; }

bool terminalStreams(FILE* out, FILE* in) {
  return out != nullptr && in != nullptr && isatty(fileno(out)) == 1 && isatty(fileno(in)) == 1;
}

bool terminalOpen(FILE* out, FILE* in, const std::string& term_type, std::string& error) {
  if (p_screen != nullptr) {
    error = "a terminal is already open";
    return false;
  }
  if (out == nullptr || in == nullptr) {
    error = "no stream to the terminal";
    return false;
  }
  const char* type = term_type.empty() ? std::getenv("TERM") : term_type.c_str();
  if (type == nullptr || type[0] == '\0') {
    error = "TERM is not set";
    return false;
  }
  out_fd = fileno(out);
  // Asked first on its own: the library's full start-up leaks a block when
  // it finds the type unknown.
  int lookup = 0;
  if (setupterm(const_cast<char*>(type), out_fd, &lookup) != OK) {
    error = std::string("unknown terminal type '") + type + "'";
    return false;
  }
  // The description is read from TERMINFO during newterm only; the variable is
  // put back right after.
  const char* old_terminfo = std::getenv("TERMINFO");
  std::string saved_terminfo;
  std::string direct;
  bool has_direct = false;
  try {
    if (terminalWantsDirectColor(type) && !describesDirectColor()) {
      if (old_terminfo != nullptr) saved_terminfo = old_terminfo;
      has_direct = directColorDescription(type, direct);
    }
  } catch (const std::bad_alloc&) {
    // The terminal's own description, and its palette, then.
    has_direct = false;
  }
  del_curterm(cur_term);
  cur_term = nullptr;
  settings_saved = tcgetattr(out_fd, &saved_settings) == 0;
  // Before the library starts: it decides then whether characters are UTF-8.
  chooseCharacterLocale();
  // Before the curses library starts: it puts handlers of its own, which end
  // the process with a status of 1 instead of the signal, only where it finds
  // none.
  setSignalHook(HOOK_TERMINAL, giveBackRaw);
  if (has_direct) setenv("TERMINFO", direct.c_str(), 1);
  SCREEN* p_new = newterm(type, out, in);
  if (has_direct) {
    if (old_terminfo != nullptr)
      setenv("TERMINFO", saved_terminfo.c_str(), 1);
    else
      unsetenv("TERMINFO");
  }
  if (p_new == nullptr) {
    setSignalHook(HOOK_TERMINAL, nullptr);
    restoreCharacterLocale();
    error = std::string("unknown terminal type '") + type + "'";
    return false;
  }
  p_screen = p_new;
  p_out = out;
  set_term(p_screen);

  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  set_escdelay(25);
  curs_set(0);
  mouseinterval(0);
  mousemask(ALL_MOUSE_EVENTS | REPORT_MOUSE_POSITION, nullptr);
  // The library's own mouse switch goes out with this; the motion switch must
  // come after it, or the terminal would fall back to presses only.
  refresh();
  p_input_window = newwin(1, 1, 0, 0);
  if (p_input_window != nullptr) {
    keypad(p_input_window, TRUE);
    nodelay(p_input_window, TRUE);
    untouchwin(p_input_window);
  }
  std::fputs(MOUSE_MOTION_ON, out);
  std::fflush(out);

  leave_length = 0;
  std::memcpy(leave_sequence, MOUSE_OFF, sizeof MOUSE_OFF - 1);
  leave_length = sizeof MOUSE_OFF - 1;
  appendCapability("sgr0");
  appendCapability("cnorm");
  appendCapability("rmkx");
  appendCapability("rmcup");

  terminal_taken = 1;
  if (!exit_hook_registered) exit_hook_registered = std::atexit(onExit) == 0;
  return true;
}

void terminalClose() {
  if (p_screen == nullptr) return;
  if (terminal_taken) {
    mousemask(0, nullptr);
    std::fputs(MOUSE_OFF, p_out);
    std::fflush(p_out);
    curs_set(1);
    endwin();
    std::fflush(p_out);
    // Whatever the library left out comes back with the settings from before.
    if (settings_saved) tcsetattr(out_fd, TCSANOW, &saved_settings);
    terminal_taken = 0;
  }
  setSignalHook(HOOK_TERMINAL, nullptr);
  if (p_input_window != nullptr) delwin(p_input_window);
  p_input_window = nullptr;
  delscreen(p_screen);
  p_screen = nullptr;
  p_out = nullptr;
  restoreCharacterLocale();
}

bool terminalWantsDirectColor(const std::string& term_type) {
  const char* colorterm = std::getenv("COLORTERM");
  if (colorterm != nullptr && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
    return true;
  const char* type = term_type.empty() ? std::getenv("TERM") : term_type.c_str();
  if (type == nullptr) return false;
  const size_t length = std::strlen(type);
  static const char DIRECT[] = "-direct";
  return length >= sizeof DIRECT - 1 && std::strcmp(type + length - (sizeof DIRECT - 1), DIRECT) == 0;
}

bool terminalIsOpen() { return p_screen != nullptr; }

bool terminalSize(int& out_columns, int& out_rows) {
  if (p_screen == nullptr) return false;
  struct winsize size;
  if (ioctl(out_fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0 &&
      (size.ws_col != COLS || size.ws_row != LINES)) {
    resizeterm(size.ws_row, size.ws_col);
  }
  if (COLS <= 0 || LINES <= 0) return false;
  out_columns = COLS;
  out_rows = LINES;
  return true;
}

int terminalReadKey(bool* p_character) {
  if (p_screen == nullptr || p_input_window == nullptr) return -1;
  wint_t code = 0;
  const int kind = wget_wch(p_input_window, &code);
  if (kind == ERR) return -1;
  if (p_character != nullptr) *p_character = kind == OK;
  return static_cast<int>(code);
}

bool terminalReadMouse(int& x, int& y, unsigned long& state) {
  if (p_screen == nullptr) return false;
  MEVENT event;
  if (getmouse(&event) != OK) return false;
  x = event.x;
  y = event.y;
  state = static_cast<unsigned long>(event.bstate);
  return true;
}

}  // namespace platform
}  // namespace zp
