/*
 * Drives a tmux server on a socket of its own in dir, each call going through runProgram, which
 * forks, execs and collects standard output. start writes run.sh, a wrapper that sets the
 * environment, records the stty settings before and after the program, writes down the program's
 * pid and exit status as files in dir, then sleeps so the pane stays. waitForExit, programPid,
 * settingsBefore and settingsAfter poll those files, while capture, cells and modes read the pane
 * and keys, type, mouse and resize write to it. All of them target the session named "zp", which
 * only start creates.
 */
#include "Tmux.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <zephel/core/utf8.h>

namespace zp_test {

namespace {

// The text in single quotes for the shell.
std::string quoted(const std::string& text) {
  // Each quote inside closes the quoting, adds an escaped quote and reopens it: it's becomes
  // 'it'\''s'.
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

// A file not written yet gives empty text, which the callers take as "not yet".
std::string fileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Only trailing newlines, carriage returns and spaces go, so a status file holding "0\n" reads as
// "0".
std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

std::string runProgram(const std::vector<std::string>& args, int* p_status) {
  // It stays -1 for empty args, a failed pipe or fork, and a child ended by a signal; a failed
  // exec reports 127.
  if (p_status != nullptr) *p_status = -1;
  int fds[2];
  if (args.empty() || pipe(fds) != 0) return "";
  const pid_t pid = fork();
  if (pid == 0) {
    // The child's standard output becomes the pipe's write end; both original ends are closed so
    // that only standard output still holds it.
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // _exit skips the handlers and stdio buffers the child copied from the test process; 127 is
    // the shell's status for a command that could not run.
    _exit(127);
  }
  // Without closing the parent's copy of the write end, read below would never see end of file.
  close(fds[1]);
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && p_status != nullptr)
    *p_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

Tmux::Tmux(const std::string& dir_, int columns_, int rows_)
    : dir(dir_), socket(dir_ + "/tmux.sock"), columns(columns_), rows(rows_), started(false) {}

Tmux::~Tmux() {
  // kill-server also ends the pane's closing sleep.
  if (started) tmux({"kill-server"});
}

std::string Tmux::tmux(const std::vector<std::string>& args) const {
  // -f /dev/null keeps any tmux configuration file out of the session.
  std::vector<std::string> all = {"tmux", "-S", socket, "-f", "/dev/null"};
  all.insert(all.end(), args.begin(), args.end());
  return runProgram(all);
}

bool Tmux::start(const std::vector<std::string>& args, const std::string& run_dir,
                 const std::vector<std::string>& env) {
  std::ofstream script(dir + "/run.sh", std::ios::trunc);
  // Unset before the exports, so an env entry can still set any of these three.
  script << "unset ZEPHEL_CONFIG ZEPHEL_LOG COLORTERM\n";
  // The terminal's interrupt and quit keys reach the whole foreground group:
  // the script lives on (a handler, unlike an ignored signal, is not passed on).
  script << "trap : INT QUIT\n";
  // Exported before env, so a TERM entry in env replaces it.
  script << "export TERM=xterm-256color\n";
  for (const std::string& e : env) {
    const size_t eq = e.find('=');
    // An entry without '=' is skipped; the name goes unquoted, the value quoted.
    if (eq == std::string::npos) continue;
    script << "export " << e.substr(0, eq) << "=" << quoted(e.substr(eq + 1)) << "\n";
  }
  // If cd fails the script exits 127 at once: no status file is written, and waitForExit runs out
  // of time.
  if (!run_dir.empty()) script << "cd " << quoted(run_dir) << " || exit 127\n";
  script << "stty -g > " << quoted(dir + "/stty-before") << "\n";
  // The program takes over the pid of the shell that writes it down.
  script << "sh -c 'echo $$ > \"$0\"; exec \"$@\"' " << quoted(dir + "/pid");
  for (const std::string& a : args) script << " " << quoted(a);
  script << "\n";
  // $? is the program's status, 128 plus the signal for one killed; it goes to status.part and is
  // renamed to status only once stty-after exists, so a reader that finds status never meets a
  // half-written file and can read the settings afterwards.
  script << "echo $? > " << quoted(dir + "/status.part") << "\n";
  script << "stty -g > " << quoted(dir + "/stty-after") << "\n";
  script << "mv " << quoted(dir + "/status.part") << " " << quoted(dir + "/status") << "\n";
  // Long enough to read the pane afterwards; a test that died without ending
  // the server leaves it behind only for as long.
  script << "exec sleep 300\n";
  script.close();
  // A failed write returns false before tmux runs, with started still false.
  if (!script) return false;
  // Set before new-session, so the destructor sends kill-server even when new-session reports a
  // failure.
  started = true;
  int status = -1;
  runProgram({"tmux", "-S", socket, "-f", "/dev/null", "new-session", "-d", "-s", "zp", "-x", std::to_string(columns),
              "-y", std::to_string(rows), "sh " + quoted(dir + "/run.sh")},
             &status);
  // Only tmux's own status; the program's comes later through waitForExit.
  return status == 0;
}

std::string Tmux::capture(bool colours) const {
  if (colours) return tmux({"capture-pane", "-p", "-e", "-t", "zp"});
  return tmux({"capture-pane", "-p", "-t", "zp"});
}

std::vector<std::vector<Tmux::Cell>> Tmux::cells() const {
  // Trailing blanks kept: a filled cell is a blank of some colour.
  const std::string text = tmux({"capture-pane", "-p", "-e", "-N", "-t", "zp"});
  std::vector<std::vector<Cell>> screen;
  std::vector<Cell> row;
  // The attributes in force; every character takes a copy of them.
  Cell pen;
  for (size_t i = 0; i < text.size(); i++) {
    const char c = text[i];
    if (c == '\n') {
      screen.push_back(row);
      row.clear();
      continue;
    }
    if (c != '\033') {
      // One code point of UTF-8; a byte that does not start one stands alone.
      const unsigned char lead = static_cast<unsigned char>(c);
      // The lead byte gives the count of continuation bytes; for "é", 0xc3 0xa9, more is 1 and
      // code 0x03, then (0x03 << 6) | 0x29 makes 0xe9.
      int more = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc0 ? 1 : 0;
      char32_t code = more == 3 ? lead & 0x07 : more == 2 ? lead & 0x0f : more == 1 ? lead & 0x1f : lead;
      // A byte that is not a continuation stops early, leaving a shorter code.
      for (; more > 0 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xc0) == 0x80; more--)
        code = (code << 6) | (static_cast<unsigned char>(text[++i]) & 0x3f);
      Cell cell = pen;
      cell.code = code;
      cell.ch = code < 128 ? static_cast<char>(code) : '?';
      row.push_back(cell);
      // tmux prints a wide character once, so a second cell with code and ch 0 stands for its
      // right half.
      if (zp::columnsOf(code) == 2) {
        cell.code = 0;
        cell.ch = 0;
        row.push_back(cell);
      }
      continue;
    }
    // CSI parameters m: the attributes from here on. Other escapes are skipped.
    if (i + 1 >= text.size() || text[i + 1] != '[') continue;
    size_t end = i + 2;
    while (end < text.size() && !(text[end] >= '@' && text[end] <= '~')) end++;
    // A sequence with no final byte ends the parsing.
    if (end >= text.size()) break;
    if (text[end] == 'm') {
      std::vector<int> params;
      std::string number;
      // k runs up to the final byte so the last number is pushed too, an empty field giving 0:
      // "\033[m" gives {0}, a reset, and "\033[1;31m" gives {1, 31}, bold with ink 1.
      for (size_t k = i + 2; k <= end; k++) {
        if (text[k] == ';' || k == end) {
          params.push_back(number.empty() ? 0 : std::atoi(number.c_str()));
          number.clear();
        } else {
          number += text[k];
        }
      }
      for (size_t k = 0; k < params.size(); k++) {
        const int p = params[k];
        if (p == 0) {
          pen = Cell();
        } else if (p == 1) {
          pen.bold = true;
        } else if (p == 22) {
          pen.bold = false;
        } else if (p >= 30 && p <= 37) {
          pen.ink = pen.ink_color = p - 30;
        } else if (p == 39) {
          pen.ink = pen.ink_color = -1;
        } else if (p >= 40 && p <= 47) {
          pen.paper = pen.paper_color = p - 40;
        } else if (p == 49) {
          pen.paper = pen.paper_color = -1;
        } else if (p >= 90 && p <= 97) {
          // The bright eight are none of the basic eight, so ink is -1 while ink_color holds 8 to
          // 15: 91 gives 9.
          pen.ink = -1;
          pen.ink_color = p - 90 + 8;
        } else if (p >= 100 && p <= 107) {
          pen.paper = -1;
          pen.paper_color = p - 100 + 8;
        } else if ((p == 38 || p == 48) && k + 2 < params.size() && params[k + 1] == 5) {
          // 256-colour form: the first eight are the eight.
          (p == 38 ? pen.ink : pen.paper) = params[k + 2] < 8 ? params[k + 2] : -1;
          (p == 38 ? pen.ink_color : pen.paper_color) = params[k + 2];
          k += 2;
        } else if ((p == 38 || p == 48) && k + 4 < params.size() && params[k + 1] == 2) {
          (p == 38 ? pen.ink : pen.paper) = -1;
          (p == 38 ? pen.ink_color : pen.paper_color) = rgb(params[k + 2], params[k + 3], params[k + 4]);
          k += 4;
        }
      }
    }
    // The loop's i++ then steps past the final byte.
    i = end;
  }
  // A last row without a newline still counts.
  if (!row.empty()) screen.push_back(row);
  // Blank cells at the end of a line may be left out: they are blanks.
  const int width = std::atoi(tmux({"display-message", "-p", "-t", "zp", "#{pane_width}"}).c_str());
  for (auto& line : screen)
    if (static_cast<int>(line.size()) < width) line.resize(static_cast<size_t>(width));
  return screen;
}

bool Tmux::waitForText(const std::string& text, double seconds) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  do {
    if (capture().find(text) != std::string::npos) return true;
    pause(100);
  } while (std::chrono::steady_clock::now() < end);
  // One look after the deadline, so text that came during the last pause is still seen.
  return capture().find(text) != std::string::npos;
}

bool Tmux::waitForNoText(const std::string& text, double seconds) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  do {
    if (capture().find(text) == std::string::npos) return true;
    pause(100);
  } while (std::chrono::steady_clock::now() < end);
  return capture().find(text) == std::string::npos;
}

void Tmux::keys(const std::vector<std::string>& names) const {
  std::vector<std::string> args = {"send-keys", "-t", "zp"};
  args.insert(args.end(), names.begin(), names.end());
  tmux(args);
}

void Tmux::type(const std::string& bytes) const { tmux({"send-keys", "-t", "zp", "-l", bytes}); }

void Tmux::mouse(MouseAction action, int column, int row) const {
  // Button codes: 0 the left button, +32 for a movement, 35 a movement with no
  // button; 'M' for a press or movement, 'm' for a release.
  int code = 0;
  char end = 'M';
  switch (action) {
    case MOVE:
      code = 35;
      break;
    case PRESS:
      code = 0;
      break;
    case DRAG:
      code = 32;
      break;
    case RELEASE:
      code = 0;
      end = 'm';
      break;
  }
  // PRESS at column 21, row 15 types "\033[<0;22;16M", since the report counts from 1.
  type("\033[<" + std::to_string(code) + ";" + std::to_string(column + 1) + ";" + std::to_string(row + 1) + end);
}

void Tmux::resize(int new_columns, int new_rows) const {
  // The window is resized, not only the pane.
  tmux({"resize-window", "-t", "zp", "-x", std::to_string(new_columns), "-y", std::to_string(new_rows)});
}

bool Tmux::waitForExit(double seconds, int& status) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  do {
    // status exists only once the program has ended, so any text in it is whole.
    const std::string text = trimmed(fileText(dir + "/status"));
    if (!text.empty()) {
      status = std::atoi(text.c_str());
      return true;
    }
    pause(100);
  } while (std::chrono::steady_clock::now() < end);
  // Unlike waitForText, no last look after the deadline.
  return false;
}

int Tmux::programPid() const {
  const std::string text = trimmed(fileText(dir + "/pid"));
  return text.empty() ? -1 : std::atoi(text.c_str());
}

std::string Tmux::settingsBefore() const { return trimmed(fileText(dir + "/stty-before")); }

std::string Tmux::settingsAfter() const { return trimmed(fileText(dir + "/stty-after")); }

std::string Tmux::modes() const {
  // Five mouse flags and two keypad flags print side by side, so "0 0000 1 00" reads as the
  // terminal given back.
  const std::string flags =
      trimmed(tmux({"display-message", "-p", "-t", "zp",
                    "#{alternate_on} #{mouse_standard_flag}#{mouse_button_flag}#{mouse_any_flag}#{mouse_sgr_flag} "
                    "#{cursor_flag} #{keypad_flag}#{keypad_cursor_flag}"}));
  std::istringstream in(flags);
  std::string alternate, mouse_flags, cursor, keypad;
  in >> alternate >> mouse_flags >> cursor >> keypad;
  const bool any_mouse = mouse_flags.find('1') != std::string::npos;
  const bool any_keypad = keypad.find('1') != std::string::npos;
  return std::string("screen:") + (alternate == "1" ? "alternate" : "main") + " mouse:" + (any_mouse ? "on" : "off") +
         " cursor:" + (cursor == "1" ? "on" : "off") + " keypad:" + (any_keypad ? "on" : "off");
}

}  // namespace zp_test
