#include "platform/terminal.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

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
// The program's character locale before terminalOpen, given back on close.
std::string saved_ctype;
bool ctype_saved = false;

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

// The curses library decodes typed characters with the locale's LC_CTYPE,
// which a program starts without ("C", plain ASCII): it takes the
// environment's, as terminal programs do, and UTF-8 where the environment
// names none, which is what today's terminals send.
void takeCharacterLocale() {
  const char* p_current = std::setlocale(LC_CTYPE, nullptr);
  ctype_saved = p_current != nullptr;
  if (ctype_saved) saved_ctype = p_current;
  if (std::setlocale(LC_CTYPE, "") == nullptr || std::strcmp(nl_langinfo(CODESET), "ANSI_X3.4-1968") == 0)
    std::setlocale(LC_CTYPE, "C.UTF-8");
}

void giveBackCharacterLocale() {
  if (ctype_saved) std::setlocale(LC_CTYPE, saved_ctype.c_str());
  ctype_saved = false;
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
  del_curterm(cur_term);
  cur_term = nullptr;
  settings_saved = tcgetattr(out_fd, &saved_settings) == 0;
  // Before the curses library starts: it puts handlers of its own, which end
  // the process with a status of 1 instead of the signal, only where it finds
  // none.
  setSignalHook(HOOK_TERMINAL, giveBackRaw);
  takeCharacterLocale();
  SCREEN* p_new = newterm(type, out, in);
  if (p_new == nullptr) {
    setSignalHook(HOOK_TERMINAL, nullptr);
    giveBackCharacterLocale();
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
  giveBackCharacterLocale();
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
