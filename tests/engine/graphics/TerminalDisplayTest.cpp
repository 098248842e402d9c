// The display in a terminal: where characters, text and shapes land and in
// which colours, read back from a real terminal (tmux); and what a frame sends
// to the terminal, counted on a pseudo-terminal.
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <SFML/Graphics/RectangleShape.hpp>

#include <zephel/core/Config.h>
#include <zephel/core/utf8.h>
#include <zephel/events/EventKeyboard.h>
#include <zephel/events/EventMouse.h>
#include <zephel/graphics/Color.h>
#include <zephel/graphics/DisplayManager.h>
#include "graphics/HeadlessDisplay.h"
#include "graphics/TerminalDisplay.h"
#include <zephel/input/InputManager.h>
#include <zephel/input/Replayer.h>
#include "platform/terminal.h"
#include "LogCapture.h"
#include "TerminalFixture.h"

namespace {

using zp_test::Tmux;
using namespace std::string_literals;

class TerminalScreen : public zp_test::TerminalFixture {};

TEST_F(TerminalScreen, CharactersLandInTheNearestCellInTheEngineColoursBoldOnTheBackground) {
  launchProbe();
  ASSERT_TRUE(p_tmux->waitForText("centred", 30)) << p_tmux->capture();
  const std::vector<std::vector<Tmux::Cell>> screen = p_tmux->cells();
  ASSERT_EQ(screen.size(), 24u);
  for (const auto& row : screen) ASSERT_EQ(row.size(), 80u);

  // Drawn at (10.4, 3), (11.5, 3), (13, 3.49), (15, 3) with red 200, green
  // 30, blue 40, and (79.4, 23.4): the nearest cells, half-way to the right.
  // The named colours are the terminal's own eight; red 200, green 30, blue
  // 40 the nearest of the 256 of this terminal (xterm-256color): 160, the
  // cube's red 215, green 0, blue 0.
  const struct {
    int column, row;
    char ch;
    int ink;
  } drawn[] = {
      {10, 3, 'R', zp::RED}, {12, 3, 'G', zp::GREEN},   {13, 3, 'B', zp::BLUE},
      {15, 3, 'C', 160},     {79, 23, 'E', zp::YELLOW},
  };
  for (const auto& d : drawn) {
    SCOPED_TRACE(std::string(1, d.ch));
    const Tmux::Cell& cell = screen[d.row][d.column];
    EXPECT_EQ(cell.ch, d.ch);
    EXPECT_EQ(cell.ink_color, d.ink);
    EXPECT_EQ(cell.paper, zp::BLACK);
    EXPECT_TRUE(cell.bold);
  }
  EXPECT_EQ(screen[3][11].ch, ' ');
  EXPECT_EQ(screen[3][11].paper, zp::BLACK);
  // (-0.6, 0) lies left of the screen: nothing of it shows.
  for (const auto& cell : screen[0]) EXPECT_EQ(cell.ch, ' ');

  // "centred", centred on column 40: from 37 on, cyan.
  std::string text;
  for (int column = 37; column < 44; column++) {
    text += screen[5][column].ch;
    EXPECT_EQ(screen[5][column].ink, zp::CYAN);
  }
  EXPECT_EQ(text, "centred");
  EXPECT_EQ(screen[5][36].ch, ' ');
  EXPECT_EQ(screen[5][44].ch, ' ');

  p_tmux->keys({"q"});
  int status = -1;
  ASSERT_TRUE(p_tmux->waitForExit(30, status));
  EXPECT_EQ(status, 0);
  expectGivenBack();
}

TEST_F(TerminalScreen, AShapeFillsTheCellsItCoversWithItsColour) {
  launchProbe();
  ASSERT_TRUE(p_tmux->waitForText("centred", 30)) << p_tmux->capture();
  const std::vector<std::vector<Tmux::Cell>> screen = p_tmux->cells();
  ASSERT_EQ(screen.size(), 24u);
  // A red circle of radius 24 pixels whose box starts half its size above
  // and left of cell (60, 12): 12.8 x 32 pixel cells put its centre at cell
  // (60.94, 12.38), 1.8 cells wide and 0.75 high on either side. The cells
  // whose centres it covers are 59 to 62 of row 12.
  std::vector<int> red;
  for (int row = 10; row <= 14; row++)
    for (int column = 55; column < 67; column++)
      if (screen[row][column].paper == zp::RED) red.push_back(row * 100 + column);
  EXPECT_EQ(red, (std::vector<int>{1259, 1260, 1261, 1262}));
  p_tmux->keys({"q"});
  int status = -1;
  ASSERT_TRUE(p_tmux->waitForExit(30, status));
}

// A program's screen of colours and characters in a real terminal, read back
// cell by cell: on a terminal that says it has 24-bit colour, every cell's ink
// and paper as drawn (more pairs of them went by before than the display
// keeps); on one of 256 and one of 8 colours, the nearest. Everywhere the
// named colours as the terminal's own on its default background, box
// drawing, shades, Greek, Cyrillic and wide characters as drawn, the half of
// a wide character that another covered a space on its paper, and '?' for
// a control and a combining mark.
TEST_F(TerminalScreen, ColoursBackgroundsAndCharactersPastAsciiShowAsDrawn) {
  const char* binary_dir = std::getenv("ZP_BINARY_DIR");
  ASSERT_NE(binary_dir, nullptr);
  // Cell (0, 2) is drawn in red 0, green 20, blue 189 on red 20, green 0,
  // blue 111; cell (79, 23) in 237, 230, 189 on 230, 237, 111; the wide
  // characters on 0, 0, 128. The nearest of the 256 by hand: the cube's
  // (0, 0, 175), (0, 0, 95), (255, 215, 175), (215, 255, 95), (0, 0, 135).
  const struct {
    const char* name;
    std::vector<std::string> env;
    int first_ink, first_paper, last_ink, last_paper, wide_paper;
  } modes[] = {
      {"24-bit",
       {"COLORTERM=truecolor"},
       Tmux::rgb(0, 20, 189),
       Tmux::rgb(20, 0, 111),
       Tmux::rgb(237, 230, 189),
       Tmux::rgb(230, 237, 111),
       Tmux::rgb(0, 0, 128)},
      {"256", {}, 19, 17, 223, 191, 18},
      {"8", {"TERM=xterm"}, zp::BLUE, zp::BLACK, zp::WHITE, zp::YELLOW, zp::BLUE},
  };
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.name);
    launch(std::string(binary_dir) + "/tests/zp_colour_probe", 80, 24, mode.env);
    ASSERT_TRUE(p_tmux->waitForText("ready", 30)) << p_tmux->capture();
    const std::vector<std::vector<Tmux::Cell>> screen = p_tmux->cells();
    ASSERT_EQ(screen.size(), 24u);
    for (const auto& row : screen) ASSERT_EQ(row.size(), 80u);

    // A wide character's right half: code 0.
    const std::u32string top = U"┌─┬─┐ ░▒▓█ αβγΩ Жук éß 中\0文\0|"s;
    ASSERT_EQ(top.size(), 28u);
    for (size_t x = 0; x < top.size(); x++) {
      SCOPED_TRACE(x);
      EXPECT_EQ(screen[0][x].code, top[x]);
      EXPECT_EQ(screen[0][x].ink_color, zp::WHITE);
      EXPECT_EQ(screen[0][x].paper_color, zp::BLACK);
    }
    const struct {
      int column;
      char32_t code;
      int paper;
    } line[] = {{40, U' ', mode.wide_paper}, {41, U'x', zp::BLACK}, {50, U'y', zp::BLACK}, {51, U' ', mode.wide_paper},
                {70, U'?', zp::BLACK},       {72, U'?', zp::BLACK}, {0, U'r', zp::BLACK}};
    for (const auto& cell : line) {
      SCOPED_TRACE(cell.column);
      EXPECT_EQ(screen[1][cell.column].code, cell.code);
      EXPECT_EQ(screen[1][cell.column].paper_color, cell.paper);
    }
    // A wide character in the last column: a space. Its paper cannot be read
    // back: the library sends the blank end of a line as an erase, in that
    // colour, and tmux does not report the colour of cells erased so.
    EXPECT_EQ(screen[1][79].code, U' ');

    EXPECT_EQ(screen[2][0].ink_color, mode.first_ink);
    EXPECT_EQ(screen[2][0].paper_color, mode.first_paper);
    EXPECT_EQ(screen[23][79].ink_color, mode.last_ink);
    EXPECT_EQ(screen[23][79].paper_color, mode.last_paper);
    int wrong = 0;
    for (int y = 2; y < 24; y++)
      for (int x = 0; x < 80; x++) {
        const Tmux::Cell& cell = screen[y][x];
        bool right = cell.code == static_cast<char32_t>(U'a' + (x + y) % 26) && cell.bold;
        if (mode.first_ink == Tmux::rgb(0, 20, 189))
          right = right && cell.ink_color == Tmux::rgb(x * 3, y * 10, 189) &&
                  cell.paper_color == Tmux::rgb(y * 10, x * 3, 111);
        if (!right && wrong++ == 0) ADD_FAILURE() << "first wrong cell: " << x << ", " << y;
      }
    EXPECT_EQ(wrong, 0);

    p_tmux->keys({"q"});
    int status = -1;
    ASSERT_TRUE(p_tmux->waitForExit(30, status));
    EXPECT_EQ(status, 0);
    expectGivenBack();
    p_tmux.reset();
    std::filesystem::remove_all(session_dir);
    std::filesystem::create_directories(session_dir);
  }
}

TEST_F(TerminalScreen, AProgramThatCrashesGivesTheTerminalBack) {
  // The probe's keys for a bad pointer (SIGSEGV) and for abort() (SIGABRT).
  for (const char* crash : {"k", "j"}) {
    SCOPED_TRACE(crash);
    launchProbe();
    ASSERT_TRUE(p_tmux->waitForText("centred", 30)) << p_tmux->capture();
    p_tmux->keys({crash});
    int status = -1;
    ASSERT_TRUE(p_tmux->waitForExit(30, status));
    EXPECT_NE(status, 0);
    expectGivenBack();
    p_tmux.reset();
    std::filesystem::remove_all(session_dir);
    std::filesystem::create_directories(session_dir);
  }
}

// A pseudo-terminal of 80 x 24 that a display writes to; what it wrote is
// read back from the other side.
class PseudoTerminal : public zp_test::LogCapture {
 protected:
  void SetUp() override {
    zp_test::LogCapture::SetUp();
    // What the terminal says of its colours, as the test's own terminal
    // would: each test says it for itself.
    const char* colorterm = std::getenv("COLORTERM");
    had_colorterm = colorterm != nullptr;
    if (had_colorterm) saved_colorterm = colorterm;
    unsetenv("COLORTERM");
    struct winsize size = {};
    size.ws_col = 80;
    size.ws_row = 24;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    p_out = fdopen(dup(slave), "w");
    p_in = fdopen(dup(slave), "r");
    ASSERT_NE(p_out, nullptr);
    ASSERT_NE(p_in, nullptr);
    // Read all along: a whole frame (some 13 KB here) can be more than the
    // pseudo-terminal holds, and the display's write would then wait for a
    // reader that comes only after it.
    last_read = std::chrono::steady_clock::now();
    reader = std::thread([this] {
      char buffer[4096];
      while (!stopping) {
        pollfd p = {master, POLLIN, 0};
        if (poll(&p, 1, 5) <= 0) continue;
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) continue;
        std::lock_guard<std::mutex> lock(received_mutex);
        received.append(buffer, static_cast<size_t>(n));
        last_read = std::chrono::steady_clock::now();
      }
    });
  }
  void TearDown() override {
    terminal.close();
    if (reader.joinable()) {
      drain();
      stopping = true;
      reader.join();
    }
    if (p_out != nullptr) std::fclose(p_out);
    if (p_in != nullptr) std::fclose(p_in);
    close(slave);
    close(master);
    if (had_colorterm)
      setenv("COLORTERM", saved_colorterm.c_str(), 1);
    else
      unsetenv("COLORTERM");
    zp_test::LogCapture::TearDown();
  }
  // Opens the terminal as of type term with COLORTERM as given (null: not
  // set), and reads away what opening sent.
  void openAs(const char* term, const char* colorterm, zp::Rgba background = zp::BLACK) {
    if (colorterm != nullptr)
      setenv("COLORTERM", colorterm, 1);
    else
      unsetenv("COLORTERM");
    ASSERT_EQ(terminal.open(p_out, p_in, term, background), 0);
    terminal.present();
    drain();
  }
  // Presents the frame; the bytes it sent (read all along, so that a
  // frame larger than the pseudo-terminal holds does not wait for a reader).
  std::string presentAndRead() {
    EXPECT_EQ(terminal.present(), 0);
    return drain();
  }
  // The bytes written since the last call, once 50 ms have passed with none
  // (a loaded machine may pause a writer for longer than a few).
  std::string drain() {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      int waiting = 0;
      ioctl(master, FIONREAD, &waiting);
      std::lock_guard<std::mutex> lock(received_mutex);
      const auto quiet_since = std::max(start, last_read);
      if (waiting == 0 && std::chrono::steady_clock::now() - quiet_since >= std::chrono::milliseconds(50)) {
        std::string bytes;
        bytes.swap(received);
        return bytes;
      }
    }
  }
  void drawScene(char changing = 'a') {
    for (int row = 0; row < 24; row += 2)
      for (int column = 0; column < 80; column += 3)
        terminal.drawCell(static_cast<float>(column), static_cast<float>(row), 'x', 255, 255, 0);
    terminal.drawCell(41.0f, 11.0f, changing, 255, 0, 0);
  }

  int master = -1;
  int slave = -1;
  FILE* p_out = nullptr;
  FILE* p_in = nullptr;
  zp::TerminalDisplay terminal;
  std::thread reader;
  std::atomic<bool> stopping{false};
  std::mutex received_mutex;
  std::string received;
  std::chrono::steady_clock::time_point last_read;
  bool had_colorterm = false;
  std::string saved_colorterm;
};

// Whether the bytes set a colour: an attribute sequence (ESC [ ... m) with a
// parameter from 30 to 49.
bool setsAColour(const std::string& bytes) {
  for (size_t i = bytes.find("\033["); i != std::string::npos; i = bytes.find("\033[", i + 1)) {
    size_t end = i + 2;
    while (end < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[end])) || bytes[end] == ';')) end++;
    if (end >= bytes.size() || bytes[end] != 'm') continue;
    const std::string params = bytes.substr(i + 2, end - i - 2);
    size_t start = 0;
    while (start <= params.size()) {
      size_t stop = params.find(';', start);
      if (stop == std::string::npos) stop = params.size();
      const int p = std::atoi(params.substr(start, stop - start).c_str());
      if (p >= 30 && p <= 49) return true;
      start = stop + 1;
    }
  }
  return false;
}

// Bytes with escapes and bytes past ASCII written out, for failure messages.
std::string printable(const std::string& bytes) {
  std::string out;
  char hex[8];
  for (char c : bytes) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte == 27) {
      out += "\\e";
    } else if (byte < 32 || byte > 126) {
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

TEST_F(PseudoTerminal, AFrameSendsOnlyWhatChangedAndNothingWhenNothingDid) {
  ASSERT_EQ(terminal.open(p_out, p_in, "xterm-256color", zp::BLACK), 0);
  EXPECT_EQ(terminal.getColumns(), 80);
  EXPECT_EQ(terminal.getRows(), 24);
  drain();
  drawScene();
  const std::string first = presentAndRead();
  EXPECT_GT(first.size(), 12u * 27u) << "the first frame sends every character";

  drawScene();
  ASSERT_EQ(terminal.present(), 0);
  EXPECT_EQ(drain(), "");

  // One character changed: it is sent, and little else.
  drawScene('b');
  ASSERT_EQ(terminal.present(), 0);
  const std::string one = drain();
  EXPECT_NE(one.find('b'), std::string::npos);
  EXPECT_LT(one.size(), 64u) << one;
  EXPECT_EQ(one.find('x'), std::string::npos);
}

TEST_F(PseudoTerminal, CharactersATerminalCannotShowAreQuestionMarksAndPlacesOffTheScreenNothing) {
  ASSERT_EQ(terminal.open(p_out, p_in, "xterm-256color", zp::BLACK), 0);
  terminal.present();
  drain();
  const float nan = std::nanf("");
  const struct {
    float x, y;
  } off_screen[] = {{-0.6f, 3}, {3, -0.6f}, {79.5f, 3}, {3, 23.5f}, {nan, 3}, {3, nan}, {1e30f, 3}, {-1e30f, -1e30f}};
  for (const auto& p : off_screen) terminal.drawCell(p.x, p.y, 'o', 255, 255, 255);
  terminal.present();
  EXPECT_EQ(drain(), "");
  terminal.drawCell(5, 5, '\x01', 255, 255, 255);
  terminal.drawCell(6, 5, static_cast<char>(200), 255, 255, 255);
  terminal.drawCell(7, 5, '\x7f', 255, 255, 255);
  terminal.present();
  const std::string bytes = drain();
  EXPECT_NE(bytes.find("???"), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find('\x01'), std::string::npos);
  EXPECT_EQ(bytes.find(static_cast<char>(200)), std::string::npos);
  EXPECT_EQ(bytes.find('\x7f'), std::string::npos);
}

TEST_F(PseudoTerminal, ANewSizeIsTakenAndRedrawsEverything) {
  ASSERT_EQ(terminal.open(p_out, p_in, "xterm-256color", zp::BLACK), 0);
  drawScene();
  terminal.present();
  drain();
  EXPECT_FALSE(terminal.updateSize());
  struct winsize size = {};
  size.ws_col = 100;
  size.ws_row = 30;
  ASSERT_EQ(ioctl(slave, TIOCSWINSZ, &size), 0);
  EXPECT_TRUE(terminal.updateSize());
  EXPECT_EQ(terminal.getColumns(), 100);
  EXPECT_EQ(terminal.getRows(), 30);
  // Characters in the new part land; those of the old frame are sent again.
  terminal.drawCell(95.0f, 28.0f, 'n', 255, 255, 255);
  drawScene();
  const std::string bytes = presentAndRead();
  EXPECT_NE(bytes.find('n'), std::string::npos);
  EXPECT_GT(bytes.size(), 12u * 27u);
}

TEST_F(PseudoTerminal, AnUnknownTypeIsRefusedWithALogLine) {
  EXPECT_EQ(terminal.open(p_out, p_in, "nosuchterminal", zp::BLACK), -1);
  EXPECT_FALSE(terminal.isOpen());
  EXPECT_TRUE(logged("TerminalDisplay::open(): Unable to open terminal: unknown terminal type 'nosuchterminal'."));
  EXPECT_EQ(drain(), "") << "the terminal is left alone";
  EXPECT_EQ(terminal.present(), -1);
}

// The eight named colours, characters and filled cells: the bytes of two
// frames as the display of eight colours sent them, on a terminal of 256 and
// one of 8 colours alike; a 24-bit terminal gets the same.
TEST_F(PseudoTerminal, NamedColoursSendTheSameBytesAsBeforeInEveryColourMode) {
  const std::string first_frame =
      "\033[2;3H\033(B\033[0;1m\033[30m\033[40ma\033(B\033[0m\033[37m\033[40m \033(B\033[0;1m\033[31m\033[40mb"
      "\033(B\033[0m\033[37m\033[40m \033(B\033[0;1m\033[32m\033[40mc\033(B\033[0m\033[37m\033[40m \033(B\033[0;1m"
      "\033[33m\033[40md\033(B\033[0m\033[37m\033[40m \033(B\033[0;1m\033[34m\033[40me\033(B\033[0m\033[37m\033[40m "
      "\033(B\033[0;1m\033[35m\033[40mf\033(B\033[0m\033[37m\033[40m \033(B\033[0;1m\033[36m\033[40mg\033(B\033[0m"
      "\033[37m\033[40m \033(B\033[0;1m\033[37m\033[40mh\033[3;3H\033[30m\033[40mA\033[31m\033[40mB\033[32m\033[40mC"
      "\033[33m\033[40mD\033[34m\033[40mE\033[35m\033[40mF\033[36m\033[40mG\033[37m\033[40mH\033[6;31H\033[31m"
      "\033[40ma\033[9;41H\033(B\033[0m\033[32m\033[42m    \033[51G\033[35m\033[45m   \033[10;41H\033[32m\033[42m    "
      "\033[9;54H\033(B\033[m\033[39;49m\033[37m\033[40m";
  const std::string second_frame =
      "\033[6;31H\033(B\033[0;1m\033[31m\033[40mb\033[9;54H\033(B\033[m\033[39;49m\033[37m\033[40m";
  auto scene = [this](char changing) {
    const zp::Color colors[] = {zp::BLACK, zp::RED, zp::GREEN, zp::YELLOW, zp::BLUE, zp::MAGENTA, zp::CYAN, zp::WHITE};
    for (int i = 0; i < 8; i++) {
      const zp::Rgba c(colors[i]);
      terminal.drawCell(2.0f + static_cast<float>(i) * 2.0f, 1.0f, static_cast<char>('a' + i), c.r, c.g, c.b);
      terminal.drawCell(2.0f + static_cast<float>(i), 2.0f, static_cast<char>('A' + i), c.r, c.g, c.b);
    }
    terminal.drawCell(30.0f, 5.0f, changing, 255, 0, 0);
    // Cells of 12.8 x 32 pixels: a green box over cells 40 to 43 of rows 8 and
    // 9, a magenta one over 50 to 52 of row 8.
    sf::RectangleShape box(sf::Vector2f(12.8f * 4, 32.0f * 2));
    box.setPosition(12.8f * 40, 32.0f * 8);
    box.setFillColor(sf::Color(0, 255, 0));
    terminal.fillShape(box, 12.8f, 32.0f);
    sf::RectangleShape other(sf::Vector2f(12.8f * 3, 32.0f));
    other.setPosition(12.8f * 50, 32.0f * 8);
    other.setFillColor(sf::Color(255, 0, 255));
    terminal.fillShape(other, 12.8f, 32.0f);
  };
  const struct {
    const char* term;
    const char* colorterm;
  } modes[] = {{"xterm-256color", nullptr}, {"xterm-256color", "truecolor"}, {"xterm", nullptr}, {"xterm", "24bit"}};
  for (const auto& mode : modes) {
    SCOPED_TRACE(std::string(mode.term) + " " + (mode.colorterm != nullptr ? mode.colorterm : "-"));
    openAs(mode.term, mode.colorterm);
    scene('a');
    terminal.present();
    const std::string first = drain();
    EXPECT_EQ(first, first_frame) << printable(first);
    scene('b');
    terminal.present();
    const std::string second = drain();
    EXPECT_EQ(second, second_frame) << printable(second);
    terminal.close();
    drain();
  }
}

// Ink of red 10, green 100, blue 210 on paper of 200, 180, 0: in 24 bits
// where COLORTERM says so (whatever palette the type's description has; and
// the library's lookup of descriptions as it was), else the nearest of the
// 256 (the cube's 0, 95, 215 and 215, 175, 0), else of the eight (blue on
// yellow); a terminal without colours gets none, whatever COLORTERM says.
TEST_F(PseudoTerminal, ColoursAreSentIn24BitsWhereTheTerminalSaysSoElseAsTheNearestOf256OrOf8) {
  const struct {
    const char* term;
    const char* colorterm;
    int color_count;
    const char* expected;
  } cases[] = {
      {"xterm-256color", nullptr, 256, "\033[38;5;26m\033[48;5;178mA"},
      {"xterm-256color", "truecolor", 0x1000000, "\033[38;2;10;100;210m\033[48;2;200;180;0mA"},
      {"xterm-256color", "24bit", 0x1000000, "\033[38;2;10;100;210m\033[48;2;200;180;0mA"},
      {"xterm-256color", "yes", 256, "\033[38;5;26m\033[48;5;178mA"},
      {"xterm", "truecolor", 0x1000000, "\033[38;2;10;100;210m\033[48;2;200;180;0mA"},
      {"xterm", nullptr, 8, "\033[34m\033[43mA"},
      {"vt100", "truecolor", 0, "A"},
  };
  const char* terminfo = std::getenv("TERMINFO");
  const std::string terminfo_before = terminfo != nullptr ? terminfo : "(unset)";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " " + (c.colorterm != nullptr ? c.colorterm : "-"));
    openAs(c.term, c.colorterm);
    EXPECT_EQ(terminal.getColorCount(), c.color_count);
    terminal.drawCharacter(zp::Vector(4, 2), U'A', sf::Color(10, 100, 210), sf::Color(200, 180, 0));
    terminal.present();
    const std::string bytes = drain();
    EXPECT_NE(bytes.find(c.expected), std::string::npos) << printable(bytes);
    if (c.color_count == 0) {
      EXPECT_FALSE(setsAColour(bytes)) << printable(bytes);
    }
    terminal.drawCharacter(zp::Vector(4, 2), U'A', sf::Color(10, 100, 210), sf::Color(200, 180, 0));
    terminal.present();
    EXPECT_EQ(printable(drain()), "") << "the same frame again";
    terminal.close();
    drain();
    terminfo = std::getenv("TERMINFO");
    EXPECT_EQ(terminfo != nullptr ? terminfo : "(unset)", terminfo_before);
  }
}

// A type whose own description is of direct colour, as ncurses' -direct
// ones are (not installed here: two are compiled for the test), is used as it
// is: the named colours as the palette's where its first eight numbers are
// the palette's, as red, green and blue where they are not; any other colour
// as red, green and blue in the description's own form.
TEST_F(PseudoTerminal, ATypeOfDirectColourIsUsedWithItsOwnDescription) {
  const std::string dir = zp_test::tempDir() + "/terminfo";
  std::filesystem::create_directories(dir);
  const std::string source = dir + "/direct.src";
  {
    std::ofstream out(source);
    out << "zp-direct|direct colour with the palette below 8,\n"
           "\tcolors#0x1000000, pairs#0x10000, RGB,\n"
           "\tsetaf=\\E[%?%p1%{8}%<%t3%p1%d%e38:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;m,\n"
           "\tsetab=\\E[%?%p1%{8}%<%t4%p1%d%e48:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;m,\n"
           "\tuse=xterm-256color,\n"
           "zp-direct2|direct colour only,\n"
           "\tcolors#0x1000000, pairs#0x10000, RGB,\n"
           "\tsetaf=\\E[38;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;%p1%{255}%&%dm,\n"
           "\tsetab=\\E[48;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;%p1%{255}%&%dm,\n"
           "\tuse=xterm-256color,\n";
  }
  int status = -1;
  zp_test::runProgram({"tic", "-x", "-o", dir, source}, &status);
  ASSERT_EQ(status, 0);
  const char* terminfo = std::getenv("TERMINFO");
  const bool had_terminfo = terminfo != nullptr;
  const std::string saved_terminfo = had_terminfo ? terminfo : "";
  setenv("TERMINFO", dir.c_str(), 1);
  const struct {
    const char* term;
    const char* named;
    const char* any;
  } cases[] = {
      {"zp-direct", "\033[31m\033[40mR", "\033[38:2::10:100:210m\033[48:2::200:180:0mA"},
      {"zp-direct2", "\033[38;2;255;0;0m\033[48;2;0;0;0mR", "\033[38;2;10;100;210m\033[48;2;200;180;0mA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    openAs(c.term, nullptr);
    EXPECT_EQ(terminal.getColorCount(), 0x1000000);
    terminal.drawCharacter(zp::Vector(2, 2), U'R', sf::Color(255, 0, 0), sf::Color::Transparent);
    terminal.drawCharacter(zp::Vector(4, 2), U'A', sf::Color(10, 100, 210), sf::Color(200, 180, 0));
    terminal.present();
    const std::string bytes = drain();
    EXPECT_NE(bytes.find(c.named), std::string::npos) << printable(bytes);
    EXPECT_NE(bytes.find(c.any), std::string::npos) << printable(bytes);
    terminal.close();
    drain();
  }
  if (had_terminfo)
    setenv("TERMINFO", saved_terminfo.c_str(), 1);
  else
    unsetenv("TERMINFO");
}

// The background changed while the game runs (a reloaded configuration):
// the next frame sends the whole screen again on the new background, in the
// terminal's own colours, and a still frame after it sends nothing.
TEST_F(PseudoTerminal, ANewBackgroundSendsTheScreenAgainOnIt) {
  struct Case {
    const char* term;
    const char* colorterm;
    std::string paper;  // the attribute that sets the new background
  };
  const Case cases[] = {{"xterm-256color", "truecolor", "48;2;16;32;160m"}, {"xterm", nullptr, "44m"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    openAs(c.term, c.colorterm);
    drawScene();
    const std::string black = presentAndRead();
    EXPECT_EQ(black.find(c.paper), std::string::npos);

    terminal.setBackground(sf::Color(16, 32, 160));
    drawScene();
    const std::string bytes = presentAndRead();
    EXPECT_NE(bytes.find(c.paper), std::string::npos) << printable(bytes);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 'x'), 12 * 27) << printable(bytes);
    drawScene();
    terminal.present();
    EXPECT_EQ(printable(drain()), "");
    terminal.close();
  }
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

// Every cell of an 80 x 24 screen in a pair of 24-bit colours of its own:
// each is sent, and the same frame again sends nothing. Ten such screens in
// turn, 19,200 pairs, more than the 16,384 the display keeps, go through them
// with no complaint: pairs of the frames before are taken again, never one of
// the frame being drawn (its cells would change colour), and a cell whose
// pair was taken again is sent again.
TEST_F(PseudoTerminal, AScreenOfDistinctColourPairsIsSentWholeAndAStillFrameSendsNothing) {
  openAs("xterm-256color", "truecolor");
  auto screen = [this](int k) {
    for (int y = 0; y < 24; y++)
      for (int x = 0; x < 80; x++)
        terminal.drawCharacter(zp::Vector(static_cast<float>(x), static_cast<float>(y)), U'▒',
                               sf::Color(static_cast<sf::Uint8>(x * 3), static_cast<sf::Uint8>(y * 10 + k),
                                         static_cast<sf::Uint8>(200 - k)),
                               sf::Color(static_cast<sf::Uint8>(y * 10), static_cast<sf::Uint8>(x * 3),
                                         static_cast<sf::Uint8>(100 + k)));
  };
  for (int k = 0; k < 10; k++) {
    SCOPED_TRACE(k);
    screen(k);
    const std::string bytes = presentAndRead();
    int papers_missing = 0;
    for (int y = 0; y < 24; y++)
      for (int x = 0; x < 80; x++) {
        const std::string paper = "48;2;" + std::to_string(y * 10) + ";" + std::to_string(x * 3) + ";" +
                                  std::to_string(100 + k) + "m";
        if (bytes.find(paper) == std::string::npos) papers_missing++;
      }
    EXPECT_EQ(papers_missing, 0);
    screen(k);
    terminal.present();
    EXPECT_EQ(printable(drain()), "");
  }
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

// A terminal of eight colours and 64 pairs (the Linux console's kind) cannot
// hold all 64 pairs of ink and paper at once beside the reserved ones: those
// that find no pair are shown in the nearest of the eight on the background,
// it is said once, and the same frame again still sends nothing.
TEST_F(PseudoTerminal, PairsBeyondWhatTheTerminalHoldsFallBackToTheEightWithOneLogLine) {
  openAs("xterm", nullptr);
  auto every_pair = [this]() {
    const zp::Color colors[] = {zp::BLACK, zp::RED, zp::GREEN, zp::YELLOW, zp::BLUE, zp::MAGENTA, zp::CYAN, zp::WHITE};
    for (int ink = 0; ink < 8; ink++)
      for (int paper = 0; paper < 8; paper++) {
        const zp::Rgba i(colors[ink]);
        const zp::Rgba p(colors[paper]);
        terminal.drawCharacter(zp::Vector(static_cast<float>(paper), static_cast<float>(ink)), U'#',
                               sf::Color(i.r, i.g, i.b), sf::Color(p.r, p.g, p.b));
      }
  };
  every_pair();
  terminal.present();
  const std::string bytes = drain();
  EXPECT_NE(bytes.find("\033[31m\033[42m#"), std::string::npos) << printable(bytes);
  every_pair();
  terminal.present();
  EXPECT_EQ(printable(drain()), "");
  EXPECT_EQ(messages(), (std::vector<std::string>{"TerminalDisplay: Warning! More pairs of colours in a frame than "
                                                  "the terminal's 47: the others in the nearest of the eight "
                                                  "colours."}));
}

// Each code point alone in a frame at cell (10, 5), after an empty frame:
// box drawing, shades, Latin, Greek, Cyrillic as UTF-8; a wide character
// too, which takes two cells, so that the terminal's cursor is right where the
// next character goes; and '?' for what the terminal cannot show as the
// engine places it: controls, a combining mark (no cell of its own), a
// surrogate and a value past Unicode.
TEST_F(PseudoTerminal, CodePointsAreSentAsUtf8AndThoseATerminalCannotShowAsQuestionMarks) {
  openAs("xterm-256color", nullptr);
  const struct {
    char32_t ch;
    const char* expected;
  } cases[] = {
      {U'─', "\xe2\x94\x80z"}, {U'╬', "\xe2\x95\xacz"}, {U'█', "\xe2\x96\x88z"}, {U'░', "\xe2\x96\x91z"},
      {U'é', "\xc3\xa9z"},     {U'Ω', "\xce\xa9z"},     {U'Ж', "\xd0\x96z"},     {U'中', "\xe4\xb8\xadz"},
      {U'あ', "\xe3\x81\x82z"}, {0x01, "?z"},         {0x7f, "?z"},            {0x9b, "?z"},
      {0x301, "?z"},           {0xd800, "?z"},          {0x110000, "?z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.ch));
    // The next character right after the cells this one takes.
    const float next = zp::columnsOf(c.ch) == 2 ? 12.0f : 11.0f;
    terminal.drawCharacter(zp::Vector(10, 5), c.ch, sf::Color::White, sf::Color::Transparent);
    terminal.drawCharacter(zp::Vector(next, 5), U'z', sf::Color::White, sf::Color::Transparent);
    terminal.present();
    const std::string bytes = drain();
    EXPECT_NE(bytes.find(c.expected), std::string::npos) << printable(bytes);
    terminal.present();
    drain();
  }
  // A wide character in the last column has no room: a space.
  terminal.drawCharacter(zp::Vector(79, 5), U'中', sf::Color::White, sf::Color::Transparent);
  terminal.present();
  EXPECT_EQ(drain().find("\xe4\xb8\xad"), std::string::npos);
}

// The library reads the keys of the terminal's own description, those with
// modifiers among them, from the description given for 24-bit colour as
// from its own: each sequence arrives as the same single code.
TEST_F(PseudoTerminal, KeysArriveAsTheSameCodesWhenColoursAre24Bit) {
  const char* sequences[] = {"\033[1;5A", "\033[1;2B", "\033[3~", "\033[6;3~", "\033OP"};
  std::vector<int> codes[2];
  const char* colorterms[] = {nullptr, "truecolor"};
  for (int mode = 0; mode < 2; mode++) {
    openAs("xterm-256color", colorterms[mode]);
    for (const char* sequence : sequences) {
      const ssize_t length = static_cast<ssize_t>(std::strlen(sequence));
      ASSERT_EQ(write(master, sequence, static_cast<size_t>(length)), length);
      pollfd p = {slave, POLLIN, 0};
      poll(&p, 1, 200);
      codes[mode].push_back(zp::platform::terminalReadKey());
      EXPECT_EQ(zp::platform::terminalReadKey(), -1) << "one code for " << printable(sequence);
    }
    terminal.close();
    drain();
  }
  for (int code : codes[0]) EXPECT_GT(code, 255);
  EXPECT_EQ(codes[1], codes[0]);
}

// The locale's character type is UTF-8 while the terminal is open, where the
// environment names no locale or one that is not installed, and as it was
// after.
TEST_F(PseudoTerminal, CharactersAreUtf8WhileOpenAndTheLocaleIsPutBackAfter) {
  const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::vector<std::pair<bool, std::string>> saved;
  for (const char* name : names) {
    const char* value = std::getenv(name);
    saved.emplace_back(value != nullptr, value != nullptr ? value : "");
  }
  const char* cases[] = {nullptr, "POSIX", "xx_XX.UTF-8"};
  for (const char* lang : cases) {
    SCOPED_TRACE(lang != nullptr ? lang : "(unset)");
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    if (lang != nullptr)
      setenv("LANG", lang, 1);
    else
      unsetenv("LANG");
    ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    openAs("xterm-256color", nullptr);
    EXPECT_STREQ(nl_langinfo(CODESET), "UTF-8");
    terminal.close();
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
  }
  for (size_t i = 0; i < saved.size(); i++) {
    if (saved[i].first)
      setenv(names[i], saved[i].second.c_str(), 1);
    else
      unsetenv(names[i]);
  }
}

TEST(TerminalDisplayColor, EveryColourIsShownAsTheNearestOfTheEngineEight) {
  const struct {
    unsigned char r, g, b;
    zp::Color expected;
  } cases[] = {
      {0, 0, 0, zp::BLACK},       {255, 0, 0, zp::RED},       {0, 255, 0, zp::GREEN},     {255, 255, 0, zp::YELLOW},
      {0, 0, 255, zp::BLUE},      {255, 0, 255, zp::MAGENTA}, {0, 255, 255, zp::CYAN},    {255, 255, 255, zp::WHITE},
      {200, 30, 40, zp::RED},     {40, 40, 60, zp::BLACK},    {210, 220, 200, zp::WHITE}, {255, 140, 0, zp::YELLOW},
      {150, 0, 160, zp::MAGENTA},
  };
  for (const auto& c : cases)
    EXPECT_EQ(zp::TerminalDisplay::nearestColor(c.r, c.g, c.b), c.expected)
        << static_cast<int>(c.r) << "," << static_cast<int>(c.g) << "," << static_cast<int>(c.b);
}

// The number a colour is sent as: the named colours are the palette's first
// eight in every mode; others the nearest of xterm's cube (levels 0, 95, 135,
// 175, 215, 255) and grey ramp (8 to 238 by 10) on 256 colours, themselves
// as 0xRRGGBB in 24 bits, where the palette's numbers 1 to 7 cannot be.
TEST(TerminalDisplayColor, ColoursAreNumberedForEachColourMode) {
  const struct {
    int color_count;
    unsigned char r, g, b;
    int expected;
  } cases[] = {
      {256, 0, 0, 0, 0},           {256, 255, 0, 0, 1},          {256, 255, 255, 255, 7},
      {256, 254, 0, 0, 196},       {256, 10, 100, 210, 26},      {256, 200, 30, 40, 160},
      {256, 128, 128, 128, 244},   {256, 8, 8, 8, 232},          {256, 95, 95, 95, 59},
      {256, 250, 250, 250, 231},   {256, 238, 238, 238, 255},    {256, 2, 2, 2, 16},
      {8, 200, 30, 40, zp::RED},   {8, 255, 0, 255, zp::MAGENTA}, {0x1000000, 0, 255, 0, zp::GREEN},
      {0x1000000, 1, 2, 3, 0x010203}, {0x1000000, 200, 180, 0, 0xc8b400}, {0x1000000, 0, 0, 5, 8},
  };
  for (const auto& c : cases)
    EXPECT_EQ(zp::TerminalDisplay::colorNumber(c.color_count, c.r, c.g, c.b), c.expected)
        << c.color_count << ": " << static_cast<int>(c.r) << "," << static_cast<int>(c.g) << ","
        << static_cast<int>(c.b);
}

class DisplayModes : public zp_test::LogCapture {
 protected:
  void TearDown() override {
    zp::InputManager::getInstance().shutDown();
    zp::DisplayManager::getInstance().shutDown();
    zp::Config::getInstance().reset();
    zp_test::LogCapture::TearDown();
  }
};

TEST_F(DisplayModes, HeadlessModeUsesNeitherWindowNorTerminal) {
  zp::Config::getInstance().loadConfig("headless:true,display:terminal,");
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  ASSERT_EQ(display.startUp(), 0);
  EXPECT_FALSE(display.isTerminal());
  EXPECT_EQ(display.getWindow(), nullptr);
  EXPECT_EQ(display.drawCharacter(zp::Vector(1, 1), 'x', zp::WHITE), -1);
  EXPECT_EQ(display.presentFrame(), -1);
  EXPECT_EQ(display.updateTerminalSize(), -1);
  zp::InputManager& input = zp::InputManager::getInstance();
  ASSERT_EQ(input.startUp(), 0);
  input.getInput();
  EXPECT_FALSE(input.isKeyDown(zp::Keyboard::A));
  EXPECT_FALSE(input.isButtonDown(zp::Mouse::LEFT));
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

// Headless, nothing is shown and drawing says so, but each frame's cells are
// kept for tests and tools to read.
TEST_F(DisplayModes, HeadlessKeepsTheCellsOfTheLastFrameShown) {
  zp::Config::getInstance().loadConfig("headless:true,");
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  ASSERT_EQ(display.startUp(), 0);
  auto* p_headless = dynamic_cast<zp::HeadlessDisplay*>(display.getBackend());
  ASSERT_NE(p_headless, nullptr);
  EXPECT_FALSE(display.hasScreen());
  EXPECT_EQ(display.drawCharacter(zp::Vector(3.4f, 2.0f), 'A', zp::RED), -1);
  EXPECT_EQ(display.drawCharacter(zp::Vector(79.6f, 2.0f), 'X', zp::RED), -1);  // off the screen
  EXPECT_EQ(display.drawText(zp::Vector(10, 5), "hi", zp::ALIGN_LEFT, zp::GREEN), -1);
  // Not shown until the frame is.
  EXPECT_EQ(p_headless->getCell(3, 2).ch, 0);
  EXPECT_EQ(display.presentFrame(), -1);
  unsigned char r = 0;
  unsigned char g = 0;
  unsigned char b = 0;
  zp::colorToRGB(zp::RED, r, g, b);
  const zp::HeadlessDisplay::Cell a = p_headless->getCell(3, 2);
  EXPECT_EQ(a.ch, 'A');
  EXPECT_EQ(a.color, sf::Color(r, g, b));
  EXPECT_TRUE(a.bold);
  EXPECT_EQ(p_headless->getCell(10, 5).ch, 'h');
  EXPECT_EQ(p_headless->getCell(11, 5).ch, 'i');
  EXPECT_EQ(p_headless->getCell(79, 2).ch, 0);
  EXPECT_EQ(p_headless->getCell(80, 2).ch, 0);
  // The next frame starts empty.
  display.presentFrame();
  EXPECT_EQ(p_headless->getCell(3, 2).ch, 0);
  display.shutDown();
  EXPECT_EQ(display.getBackend(), nullptr);
}

TEST_F(DisplayModes, TheTerminalIsRefusedWhenTheProgramHasNone) {
  // The tests' standard input and output are no terminal.
  zp::Config::getInstance().loadConfig("display:terminal,");
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  EXPECT_EQ(display.startUp(), -1);
  EXPECT_FALSE(display.isStarted());
  EXPECT_FALSE(display.isTerminal());
  EXPECT_EQ(messages(), (std::vector<std::string>{"DisplayManager::startUp(): Unable to open terminal: standard input "
                                                  "and output are not a terminal."}));
}

// Keys typed into the terminal while a replay plays are not the recording's:
// each pass reads and drops them, so that none is left to reach whatever
// reads the terminal after the replay.
TEST_F(DisplayModes, KeysTypedDuringAReplayInATerminalAreReadAndDropped) {
  struct winsize size = {};
  size.ws_col = 80;
  size.ws_row = 24;
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  FILE* p_out = fdopen(dup(slave), "w");
  FILE* p_in = fdopen(dup(slave), "r");
  ASSERT_NE(p_out, nullptr);
  ASSERT_NE(p_in, nullptr);
  setenv("TERM", "xterm-256color", 1);
  zp::platform::setTerminalStreams(p_out, p_in);
  zp::Config::getInstance().loadConfig("display:terminal,");
  // A replay is loaded before the managers start, as the game manager does.
  zp::Replayer& replayer = zp::Replayer::getInstance();
  std::string error;
  ASSERT_EQ(replayer.loadText("zephel-replay 1\nengine 4.16\nseed 1\ncells 80 24\nframe_time 33\nconfig display:terminal,\nrun 1\nend 1 5\n",
                              "typed.zpr", error),
            0)
      << error;
  ASSERT_EQ(zp::DisplayManager::getInstance().startUp(), 0);
  ASSERT_EQ(zp::InputManager::getInstance().startUp(), 0);
  replayer.beginRun(1);

  ASSERT_EQ(write(master, "xyz", 3), 3);
  for (int tries = 0; tries < 50; tries++) {
    pollfd p = {slave, POLLIN, 0};
    if (poll(&p, 1, 10) > 0) break;
  }
  zp::InputManager::getInstance().getInput();
  EXPECT_EQ(zp::platform::terminalReadKey(), -1);

  replayer.reset();
  zp::InputManager::getInstance().shutDown();
  zp::DisplayManager::getInstance().shutDown();
  zp::platform::setTerminalStreams(nullptr, nullptr);
  std::fclose(p_out);
  std::fclose(p_in);
  close(slave);
  close(master);
}

}  // namespace
