// A real terminal for tests and benchmarks: tmux runs a program in a pane of
// a chosen size, types keys and mouse reports into it, reads its screen back,
// and tells how the program left the terminal. Each session has a tmux server
// of its own, so sessions of tests that run at the same time never meet.
//
//   zp_test::Tmux tmux(dir, 80, 24);
//   tmux.start({"/path/to/program"}, game_dir, {"ZEPHEL_DISPLAY=terminal"});
//   tmux.waitForText("P : play", 30);
//   tmux.keys({"p"});
//   tmux.mouse(zp_test::Tmux::PRESS, 21, 15);
//   int status; tmux.waitForExit(30, status);
//   EXPECT_EQ(tmux.settingsAfter(), tmux.settingsBefore());
//
// Colours and characters past ASCII, as checked with tmux 3.3a: a pane keeps
// the colours a program sends as they are, 24-bit ones too, whatever terminal
// the tmux client is in (none here), and capture-pane -e prints them back as
// 38;2;R;G;B (48;2 for backgrounds), 38;5;N for the 256; no default-terminal,
// terminal-overrides or -u is needed for that. A pane is always UTF-8, and
// capture-pane prints it so whatever the locale; a wide character comes once,
// with nothing for its right half. What the program inside sends depends on
// TERM and COLORTERM only: start sets both, COLORTERM left unset unless env
// gives it (COLORTERM=truecolor for 24-bit on TERM=xterm-256color).
#pragma once

#include <string>
#include <vector>

namespace zp_test {

class Tmux {
 public:
  // dir holds the session's files (the server's socket, the wrapper script,
  // the terminal settings and the exit status); it must exist.
  Tmux(const std::string& dir, int columns, int rows);
  // Ends the server, and with it whatever still runs in the pane.
  ~Tmux();

  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  // Runs args in dir (if not empty) in the pane, with env added to the
  // environment (TERM is xterm-256color unless env sets it), without the
  // engine's ZEPHEL_CONFIG and ZEPHEL_LOG, and without COLORTERM unless env
  // sets it. The terminal's settings (stty -g)
  // are written down before the program starts and after it ends; the pane
  // then stays, so that its screen and modes can still be read. False when
  // tmux could not start.
  bool start(const std::vector<std::string>& args, const std::string& dir, const std::vector<std::string>& env);

  // The screen's text, one line per row; with colours, the escape sequences
  // of each cell's attributes kept.
  std::string capture(bool colours = false) const;
  // One cell of the screen: its character, its colours (0 to 7 for the
  // terminal's eight, -1 for the terminal's default or any other) and whether
  // it is bold; and its code point (0 for the right half of a wide character,
  // whose ch is 0 too; ch is '?' past ASCII) and its colours in full: a
  // palette index (0 to 255; the eight's codes give 0 to 7) or rgb(r, g, b)
  // for a 24-bit one, -1 for the default.
  struct Cell {
    char ch = ' ';
    int ink = -1;
    int paper = -1;
    bool bold = false;
    char32_t code = U' ';
    int ink_color = -1;
    int paper_color = -1;
  };
  // A 24-bit colour as Cell holds it.
  static int rgb(int r, int g, int b) { return 0x1000000 | (r << 16) | (g << 8) | b; }
  // The screen cell by cell, rows of the terminal's width (a wide character
  // followed by its right half); read from the attribute escapes that tmux
  // keeps for each cell.
  std::vector<std::vector<Cell>> cells() const;

  // Waits until the screen shows text; whether it did within the time.
  bool waitForText(const std::string& text, double seconds) const;
  // Waits until the screen no longer shows text.
  bool waitForNoText(const std::string& text, double seconds) const;

  // Types keys by tmux's names ("p", "Up", "F5", "Enter", "Escape", "BSpace").
  void keys(const std::vector<std::string>& names) const;
  // Types the bytes as they are.
  void type(const std::string& bytes) const;

  enum MouseAction { MOVE, PRESS, DRAG, RELEASE };
  // Sends the report of an xterm mouse in SGR form for the left button at a
  // cell (0-based column and row): a plain movement, the press, a movement
  // with the button held, or the release.
  void mouse(MouseAction action, int column, int row) const;

  // Makes the terminal this size; the program gets SIGWINCH.
  void resize(int columns, int rows) const;

  // Waits for the program to end; its exit status as the shell gives it
  // (128 + the signal for one killed). False if it is still running.
  bool waitForExit(double seconds, int& status) const;
  // The process id of the program, or -1 (it writes it before it starts).
  int programPid() const;

  // The terminal's settings (stty -g) before the program and after it;
  // empty until written.
  std::string settingsBefore() const;
  std::string settingsAfter() const;
  // The pane's modes as tmux sees them: alternate screen, any mouse
  // reporting, cursor shown, keypad modes. "screen:main mouse:off
  // cursor:on keypad:off" is a terminal given back.
  std::string modes() const;

  // Runs tmux with these arguments on this session's server; its output.
  std::string tmux(const std::vector<std::string>& args) const;

 private:
  std::string dir;
  std::string socket;
  int columns;
  int rows;
  bool started;
};

// Runs a program with these arguments (no shell) and returns what it wrote on
// its standard output; *p_status gets its exit status (or -1).
std::string runProgram(const std::vector<std::string>& args, int* p_status = nullptr);

}  // namespace zp_test
