// The terminal as the operating system sees it: taking it over for a
// full-screen program (through the curses library), its size, and the promise
// that it is given back as it was, whatever way the program ends.
#pragma once

#include <cstdio>
#include <string>

namespace zp {
namespace platform {

// Whether both streams are terminals: a game cannot play in a file or a pipe.
bool terminalStreams(FILE* out, FILE* in);

// The streams that the display takes over in terminal mode: the standard
// output and input, unless the engine's own tests and benchmarks point them
// at a pseudo-terminal (null for either brings the standard one back).
void setTerminalStreams(FILE* out, FILE* in);
FILE* terminalOutput();
FILE* terminalInput();

// Takes the terminal behind out and in over for a full-screen program, as a
// terminal of type term_type (the TERM variable when empty): the alternate
// screen, one character at a time without echo and without waiting, the
// keypad's keys as single codes, mouse reports for presses, releases and
// every movement, no cursor, typed characters decoded as the environment's
// locale says (UTF-8 when it names none; the program's own locale comes back
// on terminalClose). The settings from before are kept and come back on
// terminalClose, at exit, and on SIGINT, SIGTERM, SIGHUP, SIGQUIT and the
// crash signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT), which then take
// their usual course. One terminal at a time. False, with the reason in error
// and the terminal untouched, when the type is unknown or a terminal is
// already open.
//
// Characters are UTF-8 where the program's locale leaves it open: the locale's
// character type (LC_CTYPE) is kept when it is UTF-8 already, else taken from
// the environment; an environment that names no locale at all ("C", "POSIX",
// or one not installed) says nothing about the terminal, and since terminals
// of today are UTF-8, C.UTF-8 is taken then. A locale the environment names
// with another character set (say ISO-8859-1) is kept: the terminal is
// likely to be of that set. terminalClose puts the one from before back.
//
// 24-bit colour: where terminalWantsDirectColor says the terminal has it and
// the type's own description knows only a palette, the library is given that
// description with colours as 24-bit values (numbers below 8 stay the
// palette's first eight, as the -direct descriptions have them), so that the
// library sends each colour as red, green and blue.
bool terminalOpen(FILE* out, FILE* in, const std::string& term_type, std::string& error);
// Whether the environment says that the terminal shows 24-bit colour: COLORTERM
// is "truecolor" or "24bit", or the type (TERM's when term_type is empty) ends
// in "-direct".
bool terminalWantsDirectColor(const std::string& term_type);
// Gives the terminal back: mouse reporting off, the keypad and the cursor as
// they were, the main screen, the settings and the locale's character type
// from before terminalOpen. Nothing happens when no terminal is open.
void terminalClose();
// Whether a terminal is open.
bool terminalIsOpen();

// Asks the open terminal for its current size (in character cells) and lets
// the screen follow it. False, leaving the arguments alone, when no terminal
// is open or its size cannot be read.
bool terminalSize(int& columns, int& rows);

// The next code the open terminal sent, without waiting: a character (its
// code point, decoded from the terminal's UTF-8 or its locale's encoding), or
// one of the curses library's KEY_ codes (KEY_MOUSE for a mouse report,
// KEY_RESIZE after the terminal changed its size, whose new size terminalSize
// then gives). The two overlap in value, so p_character, when given, says
// which it is. -1 when nothing is waiting or no terminal is open. Reading
// never sends anything to the screen.
int terminalReadKey(bool* p_character = nullptr);
// The mouse report that a KEY_MOUSE announced: its cell and the library's
// button-state bits. False when there is none.
bool terminalReadMouse(int& x, int& y, unsigned long& state);

}  // namespace platform
}  // namespace zp
