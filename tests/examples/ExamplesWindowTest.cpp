// Each example played as a person would: started with its one command in a
// copy of its run directory, in a real window on a virtual X display of its
// own, driven with real keys (xdotool), its pixels read back and kept as
// docs/screenshots/<example>.png when ZP_SCREENSHOT_DIR points there; then
// Escape, and the program must end by itself with status 0.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <zephel/graphics/DisplayManager.h>
#include <SFML/Graphics/Image.hpp>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "LogCapture.h"
#include "Loopback.h"
#include "Spawn.h"
#include "Wait.h"
#include "WindowFixture.h"

// Xlib's macros would clash with the test framework's names, so it comes last.
#include <X11/Xlib.h>
#undef None
#undef Bool
#undef Status
#undef True
#undef False

namespace {

using zp_test::pause;
using zp_test::waitFor;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class ExampleWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* examples_dir = std::getenv("ZP_EXAMPLES_DIR");
    ASSERT_NE(examples_dir, nullptr);
    display_name = zp_test::startXvfb(&xvfb);
    ASSERT_FALSE(display_name.empty()) << "Xvfb did not start";
    p_display = XOpenDisplay(display_name.c_str());
    ASSERT_NE(p_display, nullptr);
    const char* asked = std::getenv("ZP_SCREENSHOT_DIR");
    screenshot_dir = asked != nullptr ? asked : std::string(std::getenv("ZP_BINARY_DIR")) + "/screenshots";
    fs::create_directories(screenshot_dir);
  }

  void TearDown() override {
    for (pid_t pid : programs) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (p_display != nullptr) XCloseDisplay(p_display);
    if (xvfb > 0) {
      kill(xvfb, SIGTERM);
      waitpid(xvfb, nullptr, 0);
    }
  }

  // Starts the example from a copy of its run directory (named dir_name) on
  // our display, with the arguments, and returns the id of the window that
  // then appears (empty if none did).
  // settings: "key:value," lines put in the copy's zp-config.txt in place of
  // the lines of the same keys (the first of a key is the one read).
  std::string launch(const std::string& example, const std::string& dir_name, const std::vector<std::string>& args,
                     const std::string& title, const std::string& settings = "") {
    const std::string dir = zp_test::tempDir() + "/" + dir_name;
    fs::copy(std::string(std::getenv("ZP_EXAMPLES_DIR")) + "/" + example + "/run", dir, fs::copy_options::recursive);
    // A game played in the build's run directory leaves its save there: not the test's.
    fs::remove(dir + "/delve.sav");
    if (!settings.empty()) {
      std::istringstream old_lines(zp_test::readFile(dir + "/zp-config.txt"));
      std::string kept;
      std::string line;
      while (std::getline(old_lines, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos || settings.find(line.substr(0, colon + 1)) == std::string::npos)
          kept += line + "\n";
      }
      std::ofstream(dir + "/zp-config.txt", std::ios::trunc) << kept << settings;
    }
    std::vector<std::string> env = {"DISPLAY=" + display_name, "ALSOFT_DRIVERS=null"};
    // Arguments that start with a program run the example inside it; that
    // program is not ours, and takes no preload built with the sanitizers.
    const bool inside = !args.empty() && args.front().rfind("-", 0) != 0;
    const char* preload = std::getenv("ZP_GAME_PRELOAD");
    if (!inside && preload != nullptr && *preload != '\0') env.push_back(std::string("LD_PRELOAD=") + preload);
    std::vector<std::string> argv;
    if (!inside) argv.push_back("./" + example);
    argv.insert(argv.end(), args.begin(), args.end());
    const std::vector<std::string> before = windows(title);
    pid_t pid = zp_test::spawn(argv, dir, env);
    EXPECT_GT(pid, 0);
    if (pid <= 0) return "";
    programs.push_back(pid);
    std::string window;
    waitFor(
        [&] {
          for (const std::string& w : windows(title))
            if (std::find(before.begin(), before.end(), w) == before.end()) window = w;
          return !window.empty();
        },
        60);
    return window;
  }

  std::vector<std::string> windows(const std::string& title) const {
    std::vector<std::string> ids;
    const std::string out = zp_test::xdotool(display_name, "search --name '^" + title + "$'");
    size_t start = 0;
    while (start < out.size()) {
      size_t end = out.find('\n', start);
      if (end == std::string::npos) end = out.size();
      if (end > start) ids.push_back(out.substr(start, end - start));
      start = end + 1;
    }
    return ids;
  }

  void raise(const std::string& window) const {
    zp_test::xdotool(display_name, "windowraise " + window);
    pause(300);
  }

  void keys(const std::string& window, const std::string& names) const {
    raise(window);
    zp_test::xdotool(display_name, "windowfocus --sync " + window);
    pause(300);
    for (size_t start = 0; start < names.size();) {
      size_t end = names.find(' ', start);
      if (end == std::string::npos) end = names.size();
      zp_test::xdotool(display_name, "key " + names.substr(start, end - start));
      pause(150);
      start = end + 1;
    }
  }

  sf::Image capture(const std::string& window, unsigned width = 1024, unsigned height = 768) const {
    return zp_test::shownPixels(p_display, std::stoul(window), width, height);
  }

  // Pixels of the colour in the cell of the view (the default geometry).
  static int inCell(const sf::Image& image, float x, float y, zp::Color color) {
    return inCell(image, x, y, zp::colorToSFML(color));
  }
  static int inCell(const sf::Image& image, float x, float y, sf::Color color) {
    return zp_test::countPixels(image, zp_test::cellArea(x, y), color);
  }

  // The cell of the view holding the pixels of the colour (one glyph), or
  // (-1, -1) when there are none.
  static sf::Vector2i cellOf(const sf::Image& image, zp::Color color) {
    const sf::Color wanted = zp::colorToSFML(color);
    sf::IntRect found = zp_test::pixelBounds(image, sf::IntRect(0, 0, 1024, 768), [&](sf::Color c) {
      return c.r == wanted.r && c.g == wanted.g && c.b == wanted.b;
    });
    if (found.width == 0) return sf::Vector2i(-1, -1);
    return sf::Vector2i(static_cast<int>((found.left + found.width * 0.5f) / 12.8f),
                        static_cast<int>((found.top + found.height * 0.5f) / 32));
  }

  void screenshot(const sf::Image& image, const std::string& name) const {
    EXPECT_TRUE(image.saveToFile(screenshot_dir + "/" + name));
  }

  // Waits for each program to end by itself; each must exit with 0.
  void expectCleanExits() {
    for (pid_t pid : programs) {
      int status = -1;
      EXPECT_TRUE(waitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 60)) << "still running";
      EXPECT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    programs.clear();
  }

  std::string display_name;
  pid_t xvfb = -1;
  Display* p_display = nullptr;
  std::string screenshot_dir;
  std::vector<pid_t> programs;
};

TEST_F(ExampleWindow, HelloWalksTheHeroInItsRoom) {
  const std::string window = launch("hello", "hello", {}, "Hello");
  ASSERT_FALSE(window.empty()) << "no window";
  // Any key ends the splash; then three steps right and two down.
  pause(1000);
  keys(window, "space");
  ASSERT_TRUE(waitFor([&] { return inCell(capture(window), 20, 8, zp::YELLOW) > 10; }, 30)) << "no hero";
  keys(window, "Right Right Right Down Down");
  ASSERT_TRUE(waitFor([&] { return inCell(capture(window), 23, 10, zp::YELLOW) > 10; }, 10)) << "the hero did not walk";
  sf::Image image = capture(window);
  EXPECT_EQ(inCell(image, 20, 8, zp::YELLOW), 0);
  EXPECT_GT(inCell(image, 10, 5, zp::CYAN), 10) << "no wall";
  screenshot(image, "hello.png");
  keys(window, "Escape");
  expectCleanExits();
}

TEST_F(ExampleWindow, ChaseShowsTheMazeTheCoinsAndTheGuards) {
  const std::string window = launch("chase", "chase", {}, "Chase");
  ASSERT_FALSE(window.empty()) << "no window";
  pause(1000);
  keys(window, "space");
  // The maze of 41 columns is centred: its left wall is column 19, row 2,
  // lines on a dark blue of its own.
  const sf::Color wall_paper(16, 22, 64);
  ASSERT_TRUE(waitFor([&] { return inCell(capture(window), 19, 2, wall_paper) > 10; }, 30)) << "no maze";
  // Let the guards set off, and walk the player a cell to the left.
  pause(1500);
  keys(window, "Left");
  pause(500);
  sf::Image image = capture(window);
  int red = zp_test::countPixels(image, sf::IntRect(0, 0, 1024, 768), zp::colorToSFML(zp::RED));
  EXPECT_GT(red, 20) << "no guard";
  screenshot(image, "chase.png");
  keys(window, "Escape");
  expectCleanExits();
}

// delve: the level around the player in sight, the rest dark; an arrow walks
// the player and Escape saves where it stands.
TEST_F(ExampleWindow, DelveShowsTheLevelInSightAndSavesWhereThePlayerWalked) {
  const std::string window = launch("delve", "delve", {}, "Delve");
  ASSERT_FALSE(window.empty()) << "no window";
  pause(1000);
  keys(window, "space");
  const sf::Color hero(255, 230, 120);
  const auto heroCell = [&] {
    const sf::IntRect found = zp_test::pixelBounds(capture(window), sf::IntRect(0, 0, 1024, 768), [&](sf::Color c) {
      return c.r == hero.r && c.g == hero.g && c.b == hero.b;
    });
    if (found.width == 0) return sf::Vector2i(-1, -1);
    return sf::Vector2i(static_cast<int>((found.left + found.width * 0.5f) / 12.8f),
                        static_cast<int>((found.top + found.height * 0.5f) / 32));
  };
  sf::Vector2i start(-1, -1);
  ASSERT_TRUE(waitFor([&] { return (start = heroCell()).x >= 0; }, 30)) << "no player";
  // Every level has a way out of the start: one of the arrows walks.
  sf::Vector2i now = start;
  for (const char* key : {"Left", "Right", "Up", "Down"}) {
    keys(window, key);
    if (waitFor([&] { return (now = heroCell()) != start; }, 3)) break;
  }
  ASSERT_NE(now, start) << "the player did not walk";
  sf::Image image = capture(window);
  // The lit floor around the player, and the dark beyond sight.
  EXPECT_GT(zp_test::countPixels(image, sf::IntRect(0, 0, 1024, 672), sf::Color(40, 34, 28)), 2000);
  EXPECT_GT(zp_test::countPixels(image, sf::IntRect(0, 0, 1024, 672), sf::Color(0, 0, 0)), 100000);
  screenshot(image, "delve.png");
  keys(window, "Escape");
  expectCleanExits();
  const std::string save = zp_test::readFile(zp_test::tempDir() + "/delve/delve.sav");
  EXPECT_NE(save.find(",x:" + std::to_string(now.x) + ",y:" + std::to_string(now.y) + ","), std::string::npos)
      << save;
}

// chase in a Linux console font: the cell takes the font's 8 x 16 pixels, so
// the window is 640 x 384, and every glyph is the font's own pixels.
TEST_F(ExampleWindow, ChasePlaysInAConsoleFont) {
  const std::string window = launch("chase", "chase-psf", {}, "Chase",
                                    "font_file:/usr/share/consolefonts/Uni2-Terminus16.psf.gz,\n");
  ASSERT_FALSE(window.empty()) << "no window";
  pause(1000);
  keys(window, "space");
  // Cell (19, 2), the maze's corner, at pixels (152, 32) to (160, 48).
  const sf::Color wall_paper(16, 22, 64);
  ASSERT_TRUE(waitFor(
      [&] {
        return zp_test::countPixels(capture(window, 640, 384), sf::IntRect(152, 32, 8, 16), wall_paper) > 10;
      },
      30))
      << "no maze";
  pause(1000);
  const sf::Image image = capture(window, 640, 384);
  // The corner's line drawing is ink of the wall's colour, never blended:
  // a bitmap glyph's pixels are whole.
  EXPECT_GT(zp_test::countPixels(image, sf::IntRect(152, 32, 8, 16), sf::Color(110, 150, 255)), 4);
  screenshot(image, "chase-console-font.png");
  keys(window, "Escape");
  expectCleanExits();
}

// A tileset of 10 x 16 pixel tiles in code page 437 order, as game makers
// draw them: letters and signs from the default font, the single-line box
// pieces as stone walls (the line thickened to four pixels, with mortar), the
// floor's dot and shade as flagstones. White covers, black shows the paper.
// Returns the path of the sheet, or "" when it could not be made.
std::string makeTileset(const std::string& path) {
  const int tile_w = 10;
  const int tile_h = 16;
  // Drawn by the font library itself: this process opens no GL context.
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return "";
  FT_Face face = nullptr;
  if (FT_New_Face(library, ZP_DEFAULT_FONT, 0, &face) != 0 || FT_Set_Pixel_Sizes(face, 0, 14) != 0) {
    FT_Done_FreeType(library);
    return "";
  }
  // Code page 437's upper half, the tiles that are pictures or letters past ASCII.
  const char32_t upper[128] = {
      0xC7,   0xFC,   0xE9,   0xE2,   0xE4,   0xE0,   0xE5,   0xE7,   0xEA,   0xEB,   0xE8,   0xEF,   0xEE,
      0xEC,   0xC4,   0xC5,   0xC9,   0xE6,   0xC6,   0xF4,   0xF6,   0xF2,   0xFB,   0xF9,   0xFF,   0xD6,
      0xDC,   0xA2,   0xA3,   0xA5,   0x20A7, 0x192,  0xE1,   0xED,   0xF3,   0xFA,   0xF1,   0xD1,   0xAA,
      0xBA,   0xBF,   0x2310, 0xAC,   0xBD,   0xBC,   0xA1,   0xAB,   0xBB,   0x2591, 0x2592, 0x2593, 0x2502,
      0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
      0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
      0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
      0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x3B1,  0xDF,   0x393,  0x3C0,  0x3A3,  0x3C3,  0xB5,   0x3C4,
      0x3A6,  0x398,  0x3A9,  0x3B4,  0x221E, 0x3C6,  0x3B5,  0x2229, 0x2261, 0xB1,   0x2265, 0x2264, 0x2320,
      0x2321, 0xF7,   0x2248, 0xB0,   0x2219, 0xB7,   0x221A, 0x207F, 0xB2,   0x25A0, 0xA0};
  sf::Image sheet;
  sheet.create(16 * tile_w, 16 * tile_h, sf::Color::Black);
  for (int tile = 33; tile < 256; tile++) {
    const char32_t code = tile < 128 ? static_cast<char32_t>(tile) : upper[tile - 128];
    if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot glyph = face->glyph;
    const int left = (tile_w - static_cast<int>(glyph->advance.x >> 6)) / 2 + glyph->bitmap_left;
    const int top = 12 - glyph->bitmap_top;
    for (int y = 0; y < static_cast<int>(glyph->bitmap.rows); y++) {
      for (int x = 0; x < static_cast<int>(glyph->bitmap.width); x++) {
        const int to_x = left + x;
        const int to_y = top + y;
        if (to_x < 0 || to_x >= tile_w || to_y < 0 || to_y >= tile_h) continue;
        const sf::Uint8 a = glyph->bitmap.buffer[y * glyph->bitmap.pitch + x];
        sheet.setPixel(static_cast<unsigned>(tile % 16 * tile_w + to_x),
                       static_cast<unsigned>(tile / 16 * tile_h + to_y), sf::Color(a, a, a));
      }
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  // The walls: which of up, down, left and right each box piece joins.
  struct Piece {
    int tile;
    bool up, down, left, right;
  };
  const Piece pieces[] = {{179, 1, 1, 0, 0}, {180, 1, 1, 1, 0}, {191, 0, 1, 1, 0}, {192, 1, 0, 0, 1},
                          {193, 1, 0, 1, 1}, {194, 0, 1, 1, 1}, {195, 1, 1, 0, 1}, {196, 0, 0, 1, 1},
                          {197, 1, 1, 1, 1}, {217, 1, 0, 1, 0}, {218, 0, 1, 0, 1}, {254, 0, 0, 0, 0}};
  for (const Piece& piece : pieces) {
    const int x0 = piece.tile % 16 * tile_w;
    const int y0 = piece.tile / 16 * tile_h;
    for (int y = 0; y < tile_h; y++) {
      for (int x = 0; x < tile_w; x++) {
        const bool middle_x = x >= 3 && x < 7;
        const bool middle_y = y >= 6 && y < 10;
        const bool stone = (middle_x && middle_y) || (middle_x && piece.up && y < 6) ||
                           (middle_x && piece.down && y >= 10) || (middle_y && piece.left && x < 3) ||
                           (middle_y && piece.right && x >= 7);
        // Mortar every fourth row, its joints staggered from row to row.
        const bool mortar = y % 4 == 3 || (x + (y / 4 % 2) * 2) % 5 == 4;
        sheet.setPixel(static_cast<unsigned>(x0 + x), static_cast<unsigned>(y0 + y),
                       stone && !mortar ? sf::Color::White : sf::Color::Black);
      }
    }
  }
  // Flagstones under the light (250, the dot) and at its edge (176, the shade).
  for (const int tile : {250, 176}) {
    const int x0 = tile % 16 * tile_w;
    const int y0 = tile / 16 * tile_h;
    const sf::Uint8 grey = tile == 250 ? 96 : 48;
    for (int y = 0; y < tile_h; y++) {
      for (int x = 0; x < tile_w; x++) {
        const bool joint = y % 8 == 7 || (x + (y / 8) * 5) % 10 == 9;
        sheet.setPixel(static_cast<unsigned>(x0 + x), static_cast<unsigned>(y0 + y),
                       joint ? sf::Color::Black : sf::Color(grey, grey, grey));
      }
    }
  }
  return sheet.saveToFile(path) ? path : "";
}

// chase in a tileset of our own: the cell takes the tile's 10 x 16 pixels, the
// window is 800 x 384, and the walls are stone.
TEST_F(ExampleWindow, ChasePlaysInATileset) {
  const std::string sheet = makeTileset(zp_test::tempDir() + "/chase-tiles.png");
  ASSERT_FALSE(sheet.empty()) << "no tileset";
  const std::string window = launch("chase", "chase-tiles", {}, "Chase", "font_file:" + sheet + ",\n");
  ASSERT_FALSE(window.empty()) << "no window";
  pause(1000);
  keys(window, "space");
  // Cell (19, 2), the maze's top left corner (tile 218), at pixels (190, 32).
  const sf::Color wall_paper(16, 22, 64);
  const sf::IntRect corner(190, 32, 10, 16);
  ASSERT_TRUE(waitFor([&] { return zp_test::countPixels(capture(window, 800, 384), corner, wall_paper) > 10; }, 30))
      << "no maze";
  pause(1000);
  const sf::Image image = capture(window, 800, 384);
  // Every stone pixel of the tile in the wall's ink, every other one its paper.
  sf::Image tiles;
  ASSERT_TRUE(tiles.loadFromFile(sheet));
  const sf::IntRect tile(218 % 16 * 10, 218 / 16 * 16, 10, 16);
  const int stones = zp_test::countPixels(tiles, tile, sf::Color::White);
  EXPECT_GT(stones, 20);
  EXPECT_EQ(zp_test::countPixels(image, corner, sf::Color(110, 150, 255)), stones);
  EXPECT_EQ(zp_test::countPixels(image, corner, wall_paper), 160 - stones);
  screenshot(image, "chase-tileset.png");
  keys(window, "Escape");
  expectCleanExits();
}

// chase in a terminal, as a player sees it: played in the terminal display
// inside a real terminal window, in 24-bit colour. The terminal's window is
// what is read back.
TEST_F(ExampleWindow, ChasePlaysInATerminalWindow) {
  const std::string title = "Chase in a terminal";
  const std::string window =
      launch("chase", "chase-term",
             {"xterm", "-u8", "-fa", "DejaVu Sans Mono", "-fs", "11", "-geometry", "80x24", "-bg", "black", "-fg",
              "white", "-T", title, "-e", "env", "ZEPHEL_DISPLAY=terminal", "TERM=xterm-256color",
              "COLORTERM=truecolor", "LANG=C.UTF-8", "./chase"},
             title);
  ASSERT_FALSE(window.empty()) << "no terminal window";
  // The window is sized once the terminal has its font.
  std::string geometry;
  unsigned width = 0;
  unsigned height = 0;
  waitFor(
      [&] {
        geometry = zp_test::xdotool(display_name, "getwindowgeometry --shell " + window);
        const auto value = [&](const std::string& key) {
          const size_t at = geometry.find(key + "=");
          return at == std::string::npos ? 0u
                                         : static_cast<unsigned>(std::stoul(geometry.substr(at + key.size() + 1)));
        };
        width = value("WIDTH");
        height = value("HEIGHT");
        return width > 300 && height > 150;
      },
      30);
  ASSERT_GT(width, 300u) << geometry;
  ASSERT_GT(height, 150u) << geometry;
  pause(1500);
  keys(window, "space");
  // The walls' ink and the hero's yellow, exactly: the terminal was told the
  // colours themselves, not the nearest of a palette.
  const sf::Color wall_ink(110, 150, 255);
  const sf::IntRect all(0, 0, static_cast<int>(width), static_cast<int>(height));
  ASSERT_TRUE(waitFor([&] { return zp_test::countPixels(capture(window, width, height), all, wall_ink) > 200; }, 30))
      << "no maze";
  pause(1000);
  const sf::Image image = capture(window, width, height);
  EXPECT_GT(zp_test::countPixels(image, all, zp::colorToSFML(zp::YELLOW)), 20) << "no hero or coins";
  EXPECT_GT(zp_test::countPixels(image, all, sf::Color(16, 22, 64)), 200) << "no wall backgrounds";
  screenshot(image, "chase-terminal.png");
  keys(window, "Escape");
  expectCleanExits();
}

TEST_F(ExampleWindow, DuelShowsBothFightersOnEachSide) {
  // A port free a moment ago, on the loopback interface only.
  const int free_port = zp_test::freePort();
  ASSERT_GT(free_port, 0);
  const std::string port = std::to_string(free_port);

  const std::string server = launch("duel", "server", {"--serve", port}, "Duel");
  ASSERT_FALSE(server.empty()) << "no server window";
  // The client asks once and ends if nobody listens: it starts once the server does.
  const std::string server_log = zp_test::tempDir() + "/server/duel.log";
  ASSERT_TRUE(waitFor(
      [&] { return zp_test::readFile(server_log).find("Waiting for a rival on port " + port) != std::string::npos; },
      60))
      << zp_test::readFile(server_log);
  const std::string client = launch("duel", "client", {"--connect", "127.0.0.1", port}, "Duel");
  ASSERT_FALSE(client.empty()) << "no client window";
  // Both fighters on both screens: S (green) at (20, 12), C (magenta) at (60, 12).
  // The two windows overlap, and a covered part reads back black: the window
  // looked at is raised first.
  for (const std::string& window : {server, client}) {
    raise(window);
    ASSERT_TRUE(waitFor(
        [&] {
          sf::Image image = capture(window);
          return inCell(image, 20, 12, zp::GREEN) > 10 && inCell(image, 60, 12, zp::MAGENTA) > 10;
        },
        30))
        << "window " << window << " does not show both";
  }
  // Each walks until its own window shows the move: a key can be lost to the
  // change of focus between the two windows.
  auto walkUntil = [&](const std::string& window, const std::string& key, zp::Color color, sf::Vector2i goal) {
    for (int attempt = 0; attempt < 6; attempt++) {
      if (cellOf(capture(window), color) == goal) return true;
      keys(window, key);
      if (waitFor([&] { return cellOf(capture(window), color) == goal; }, 2)) return true;
    }
    return false;
  };
  EXPECT_TRUE(walkUntil(server, "Right", zp::GREEN, sf::Vector2i(21, 12)));
  EXPECT_TRUE(walkUntil(server, "Right", zp::GREEN, sf::Vector2i(22, 12)));
  EXPECT_TRUE(walkUntil(client, "Up", zp::MAGENTA, sf::Vector2i(60, 11)));
  EXPECT_TRUE(walkUntil(client, "Left", zp::MAGENTA, sf::Vector2i(59, 11)));
  // Each side shows both fighters where their own side put them.
  std::vector<std::pair<sf::Vector2i, sf::Vector2i>> seen;
  for (const std::string& window : {server, client}) {
    raise(window);
    sf::Vector2i s_cell, c_cell;
    EXPECT_TRUE(waitFor(
        [&] {
          sf::Image image = capture(window);
          s_cell = cellOf(image, zp::GREEN);
          c_cell = cellOf(image, zp::MAGENTA);
          return s_cell == sf::Vector2i(22, 12) && c_cell == sf::Vector2i(59, 11);
        },
        15))
        << "window " << window << " shows S at " << s_cell.x << "," << s_cell.y << " and C at " << c_cell.x << ","
        << c_cell.y;
    seen.push_back({s_cell, c_cell});
  }
  EXPECT_EQ(seen[0], seen[1]);
  raise(server);
  screenshot(capture(server), "duel.png");
  keys(client, "Escape");
  // The server sees its rival leave and waits for a new one until Escape.
  pause(1500);
  keys(server, "Escape");
  expectCleanExits();
}

}  // namespace
