// Bitmap fonts in a real window: a console font and a tileset drawn through the
// display manager equal, pixel for pixel, what their bitmaps say, read here
// from the files on their own; the window and the cells take the glyphs' size;
// a font that does not load leaves the game in the default TrueType font.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include <zephel/graphics/DisplayManager.h>
#include "TestFiles.h"
#include "WindowFixture.h"
#include "graphics/BitmapFont.h"
#include "graphics/CellBatch.h"

namespace {

const char* const TERMINUS = "/usr/share/consolefonts/Lat15-Terminus16.psf.gz";
const char* const DEFAULT_TRUETYPE = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";

// A PSF 1 console font with a Unicode table, read without the engine.
struct ConsoleFont {
  int height = 0;
  std::vector<unsigned char> bytes;
  std::map<char32_t, int> glyph_of;

  bool read(const std::string& path) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    bytes.resize(1 << 16);
    const int got = gzread(file, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(file);
    if (got < 4 || bytes[0] != 0x36 || bytes[1] != 0x04 || (bytes[2] & 0x02) == 0) return false;
    bytes.resize(static_cast<size_t>(got));
    height = bytes[3];
    const int count = (bytes[2] & 0x01) != 0 ? 512 : 256;
    size_t at = 4 + static_cast<size_t>(count) * static_cast<size_t>(height);
    for (int glyph = 0; glyph < count && at + 1 < bytes.size(); at += 2) {
      const unsigned value = bytes[at] | bytes[at + 1] << 8;
      if (value == 0xFFFF) {
        glyph++;
      } else {
        glyph_of.emplace(static_cast<char32_t>(value), glyph);
      }
    }
    return true;
  }
  bool covers(int glyph, int x, int y) const {
    return (bytes[4 + static_cast<size_t>(glyph * height + y)] & (0x80 >> x)) != 0;
  }
};

// A cell as drawn: where, its glyph in the font's own numbering, its ink, and
// its paper (alpha 0 for the window's background) over one or two cells.
struct Cell {
  int x;
  int y;
  int glyph;
  sf::Color ink;
  sf::Color paper;
  int columns;
};

// The window as the cells should leave it, worked out from the font's bits.
sf::Image reference(sf::Vector2u size, sf::Color background, int cell_width, int cell_height,
                    const std::vector<Cell>& cells, const std::function<bool(int glyph, int x, int y)>& covers) {
  sf::Image image;
  image.create(size.x, size.y, background);
  for (const Cell& cell : cells) {
    const sf::Color paper = cell.paper.a == 0 ? background : cell.paper;
    for (int y = 0; y < cell_height; y++) {
      for (int x = 0; x < cell_width * cell.columns; x++) {
        const bool ink = x < cell_width && covers(cell.glyph, x, y);
        image.setPixel(static_cast<unsigned>(cell.x * cell_width + x), static_cast<unsigned>(cell.y * cell_height + y),
                       ink ? cell.ink : paper);
      }
    }
  }
  return image;
}

// Empty when the images are equal; the first pixel that differs otherwise,
// with how many do.
std::string differences(const sf::Image& drawn, const sf::Image& expected) {
  if (drawn.getSize() != expected.getSize()) return "the sizes differ";
  int count = 0;
  std::string first;
  for (unsigned y = 0; y < expected.getSize().y; y++) {
    for (unsigned x = 0; x < expected.getSize().x; x++) {
      const sf::Color a = drawn.getPixel(x, y);
      const sf::Color b = expected.getPixel(x, y);
      if (a.r == b.r && a.g == b.g && a.b == b.b) continue;
      if (count++ == 0) {
        first = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(a.r) + "," +
                std::to_string(a.g) + "," + std::to_string(a.b) + ", not " + std::to_string(b.r) + "," +
                std::to_string(b.g) + "," + std::to_string(b.b);
      }
    }
  }
  return count == 0 ? "" : first + " (" + std::to_string(count) + " pixels differ)";
}

class BitmapFontWindowTest : public zp_test::WindowFixture {
 protected:
  sf::Vector2u windowSize() const { return zp::DisplayManager::getInstance().peekWindow()->getSize(); }
};

TEST_F(BitmapFontWindowTest, ConsoleFontIsDrawnPixelForPixelInNamedAndAnyColours) {
  ConsoleFont font;
  ASSERT_TRUE(font.read(TERMINUS)) << "console-setup-linux is not installed";
  const size_t before = messages().size();
  ASSERT_EQ(restartDisplay(std::string("font_file:") + TERMINUS + ",window_background_color:#203040,"), 0);
  zp::DisplayManager& display = zp::DisplayManager::getInstance();

  // 80 x 24 cells of 8 x 16 pixels: the window, the cells and the conversions
  // that the mouse and shapes go by.
  EXPECT_EQ(windowSize(), sf::Vector2u(640, 384));
  EXPECT_EQ(display.getHorizontalPixels(), 640);
  EXPECT_EQ(display.getVerticalPixels(), 384);
  EXPECT_EQ(zp::cellWidth(), 8.0f);
  EXPECT_EQ(zp::cellHeight(), 16.0f);
  EXPECT_EQ(zp::spacesToPixels(zp::Vector(10, 3)), zp::Vector(80, 48));
  EXPECT_EQ(zp::pixelsToSpaces(zp::Vector(84, 56)), zp::Vector(10.5f, 3.5f));

  const sf::Color background(0x20, 0x30, 0x40);
  const sf::Color none = sf::Color::Transparent;
  auto glyph = [&](char32_t ch) {
    const auto found = font.glyph_of.find(ch);
    return found != font.glyph_of.end() ? found->second : font.glyph_of.at(U'\uFFFD');
  };
  ASSERT_EQ(font.glyph_of.count(U'Ж'), 0u);
  std::vector<Cell> cells;
  clearWindow(background);
  // Named colours.
  const std::pair<zp::Color, sf::Color> named[] = {
      {zp::RED, sf::Color::Red},     {zp::GREEN, sf::Color::Green},     {zp::YELLOW, sf::Color::Yellow},
      {zp::BLUE, sf::Color::Blue},   {zp::MAGENTA, sf::Color::Magenta}, {zp::CYAN, sf::Color::Cyan},
      {zp::WHITE, sf::Color::White}, {zp::BLACK, sf::Color::Black},
  };
  int x = 0;
  for (const auto& colour : named) {
    ASSERT_EQ(display.drawCharacter(zp::Vector(static_cast<float>(x), 0), U'@', colour.first), 0);
    cells.push_back({x, 0, glyph(U'@'), colour.second, none, 1});
    x++;
  }
  // Text in 24-bit colours on a cell background of its own, reaching the last column.
  const std::u32string text = U"Zephel ░▒▓ é§";
  ASSERT_EQ(display.drawText(zp::Vector(80, 23), "Zephel ░▒▓ é§", zp::ALIGN_RIGHT, zp::Rgba(250, 200, 10),
                             zp::Rgba(60, 0, 90)),
            0);
  for (size_t i = 0; i < text.size(); i++) {
    cells.push_back({80 - static_cast<int>(text.size()) + static_cast<int>(i), 23, glyph(text[i]),
                     sf::Color(250, 200, 10), sf::Color(60, 0, 90), 1});
  }
  // Single cells: black ink on white paper, ink on the window's background,
  // paper half transparent over it, and code points the font lacks (Ж, and
  // a wide one whose paper takes two cells) drawn as its U+FFFD.
  ASSERT_EQ(display.drawCharacter(zp::Vector(79, 0), U'#', zp::Rgba(0, 0, 0), zp::Rgba(255, 255, 255)), 0);
  cells.push_back({79, 0, glyph(U'#'), sf::Color::Black, sf::Color::White, 1});
  ASSERT_EQ(display.drawCharacter(zp::Vector(40, 12), U'g', zp::Rgba(17, 34, 51)), 0);
  cells.push_back({40, 12, glyph(U'g'), sf::Color(17, 34, 51), none, 1});
  ASSERT_EQ(display.drawCharacter(zp::Vector(41, 12), U'j', zp::Rgba(255, 128, 0), zp::Rgba(255, 255, 255, 128)), 0);
  // #ffffff at alpha 128 over #203040, rounded to the nearest.
  cells.push_back({41, 12, glyph(U'j'), sf::Color(255, 128, 0), sf::Color(144, 152, 160), 1});
  ASSERT_EQ(display.drawCharacter(zp::Vector(2, 5), U'Ж', zp::Rgba(0, 255, 0), zp::Rgba(0, 0, 128)), 0);
  cells.push_back({2, 5, glyph(U'Ж'), sf::Color::Green, sf::Color(0, 0, 128), 1});
  ASSERT_EQ(display.drawCharacter(zp::Vector(5, 5), U'中', zp::Rgba(255, 255, 255), zp::Rgba(128, 0, 0)), 0);
  cells.push_back({5, 5, glyph(U'中'), sf::Color::White, sf::Color(128, 0, 0), 2});
  ASSERT_EQ(display.drawCharacter(zp::Vector(3, 5), U'Ж', zp::Rgba(0, 255, 0), zp::Rgba(0, 0, 128)), 0);
  cells.push_back({3, 5, glyph(U'Ж'), sf::Color::Green, sf::Color(0, 0, 128), 1});

  const sf::Image expected = reference(sf::Vector2u(640, 384), background, 8, 16, cells,
                                       [&](int g, int gx, int gy) { return font.covers(g, gx, gy); });
  EXPECT_EQ(differences(capture(), expected), "");

  // Each missing code point is logged once, however often it is drawn.
  ASSERT_EQ(display.presentFrame(), 0);
  ASSERT_EQ(display.drawCharacter(zp::Vector(2, 5), U'Ж', zp::Rgba(0, 255, 0)), 0);
  ASSERT_EQ(display.presentFrame(), 0);
  const std::string missing = std::string("DisplayManager::drawCharacter(): Warning! Font '") + TERMINUS +
                              "' has no glyph for U+%04X. Drawing its replacement.";
  for (const char* code : {"0416", "4E2D"}) {
    std::string line = missing;
    line.replace(line.find("%04X"), 4, code);
    EXPECT_EQ(countLogged(line), 1) << code;
  }
  for (const std::string& line : messagesSince(before)) {
    EXPECT_EQ(line.find("Unable to load font"), std::string::npos) << line;
  }
}

// An object between cells: its glyph moves by whole pixels, never blurred.
TEST_F(BitmapFontWindowTest, GlyphBetweenCellsIsDrawnSharpOnWholePixels) {
  ConsoleFont font;
  ASSERT_TRUE(font.read(TERMINUS)) << "console-setup-linux is not installed";
  ASSERT_EQ(restartDisplay(std::string("font_file:") + TERMINUS + ",window_background_color:black,"), 0);
  clearWindow(sf::Color::Black);
  // Its corner at (82.4, 41.6): the pixels whose centres fall in the cell
  // start at (82, 42) and show the glyph's first column and row.
  ASSERT_EQ(zp::DisplayManager::getInstance().drawCharacter(zp::Vector(10.3f, 2.6f), U'A', zp::Rgba(255, 255, 255),
                                                            zp::Rgba(0, 0, 255)),
            0);
  sf::Image expected;
  expected.create(640, 384, sf::Color::Black);
  const int glyph = font.glyph_of.at(U'A');
  for (int y = 0; y < 16; y++) {
    for (int x = 0; x < 8; x++) {
      expected.setPixel(static_cast<unsigned>(82 + x), static_cast<unsigned>(42 + y),
                        font.covers(glyph, x, y) ? sf::Color::White : sf::Color::Blue);
    }
  }
  EXPECT_EQ(differences(capture(), expected), "");
}

// The window's batch at a whole scale, as a larger window will use it: each
// pixel of the font becomes a square of screen pixels.
TEST_F(BitmapFontWindowTest, AtScaleTwoEveryFontPixelIsTwoByTwoScreenPixels) {
  ConsoleFont reference_font;
  ASSERT_TRUE(reference_font.read(TERMINUS)) << "console-setup-linux is not installed";
  zp::BitmapFont font;
  std::string reason;
  ASSERT_TRUE(font.loadFromFile(TERMINUS, "", reason)) << reason;
  sf::Texture atlas;
  ASSERT_TRUE(atlas.loadFromImage(font.getAtlas()));
  zp::CellBatch batch;
  batch.setLook(font, atlas, 2, sf::Color::Black);
  sf::RenderWindow& window = *zp::DisplayManager::getInstance().getWindow();
  window.clear(sf::Color::Black);
  // Cells of 16 x 32 pixels: (3, 2) starts at (48, 64).
  ASSERT_TRUE(batch.add(zp::CellBatch::Cell{48.0f, 64.0f, U'R', sf::Color::Yellow, sf::Color(0, 0, 160)}));
  ASSERT_TRUE(batch.add(zp::CellBatch::Cell{64.0f, 64.0f, U'§', sf::Color::White, sf::Color::Transparent}));
  batch.flush(window, true);
  sf::Texture shot;
  shot.create(window.getSize().x, window.getSize().y);
  shot.update(window);

  sf::Image expected;
  expected.create(window.getSize().x, window.getSize().y, sf::Color::Black);
  const std::pair<char32_t, sf::Color> drawn[] = {{U'R', sf::Color(0, 0, 160)}, {U'§', sf::Color::Black}};
  for (int i = 0; i < 2; i++) {
    const int glyph = reference_font.glyph_of.at(drawn[i].first);
    for (int y = 0; y < 32; y++) {
      for (int x = 0; x < 16; x++) {
        const bool ink = reference_font.covers(glyph, x / 2, y / 2);
        expected.setPixel(static_cast<unsigned>(48 + 16 * i + x), static_cast<unsigned>(64 + y),
                          ink ? (i == 0 ? sf::Color::Yellow : sf::Color::White) : drawn[i].second);
      }
    }
  }
  EXPECT_EQ(differences(shot.copyToImage(), expected), "");
}

// A tile's pixels, made up so that every tile differs: white where covered.
bool tileCovers(int tile, int x, int y) {
  uint32_t hash = static_cast<uint32_t>(tile) * 73856093u ^ static_cast<uint32_t>(x) * 19349663u ^
                  static_cast<uint32_t>(y) * 83492791u;
  hash ^= hash >> 13;
  hash *= 0x5bd1e995u;
  hash ^= hash >> 15;
  return (hash & 1u) != 0;
}

TEST_F(BitmapFontWindowTest, TilesetIsDrawnPixelForPixelInCodePage437OrderOrByItsMap) {
  // Tiles of 6 x 10 pixels, white on black.
  sf::Image sheet;
  sheet.create(16 * 6, 16 * 10, sf::Color::Black);
  for (int tile = 0; tile < 256; tile++) {
    for (int y = 0; y < 10; y++) {
      for (int x = 0; x < 6; x++) {
        if (tileCovers(tile, x, y)) {
          sheet.setPixel(static_cast<unsigned>(tile % 16 * 6 + x), static_cast<unsigned>(tile / 16 * 10 + y),
                         sf::Color::White);
        }
      }
    }
  }
  const std::string path = zp_test::tempDir() + "/tiles.png";
  ASSERT_TRUE(sheet.saveToFile(path));
  const std::string map = zp_test::writeFile("tiles.map", "# the player\n1 @\n0x03 U+2764\n");

  struct Case {
    const char* name;
    std::string config;
    std::vector<std::pair<char32_t, int>> draws;  // code point, the tile it shows
  };
  const Case cases[] = {
      {"code page 437",
       "",
       {{U'☺', 1},
        {U'♥', 3},
        {U'♪', 13},
        {U'A', 65},
        {U'~', 126},
        {U'⌂', 127},
        {U'Ç', 128},
        {U'é', 130},
        {U'░', 176},
        {U'╬', 206},
        {U'█', 219},
        {U'ß', 225},
        {U'∙', 249},
        {U'■', 254},
        {U'\u00a0', 255}}},
      {"a map", "font_map:" + map + ",", {{U'@', 1}, {U'❤', 3}, {U'♥', 63}, {U'A', 65}, {U'@', 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(restartDisplay("font_file:" + path + ",window_background_color:#000000," + c.config), 0);
    EXPECT_EQ(windowSize(), sf::Vector2u(480, 240));
    EXPECT_EQ(zp::DisplayManager::getInstance().getHorizontalPixels(), 480);
    EXPECT_EQ(zp::DisplayManager::getInstance().getVerticalPixels(), 240);
    clearWindow(sf::Color::Black);
    std::vector<Cell> cells;
    int x = 0;
    for (const auto& draw : c.draws) {
      // Inks and papers that change from cell to cell.
      const sf::Color ink(static_cast<sf::Uint8>(40 + 13 * x), 255, static_cast<sf::Uint8>(200 - 11 * x));
      const sf::Color paper(static_cast<sf::Uint8>(10 * x), 0, 60);
      ASSERT_EQ(zp::DisplayManager::getInstance().drawCharacter(zp::Vector(static_cast<float>(x * 3), 7), draw.first,
                                                                zp::Rgba(ink.r, ink.g, ink.b),
                                                                zp::Rgba(paper.r, paper.g, paper.b)),
                0);
      cells.push_back({x * 3, 7, draw.second, ink, paper, 1});
      x++;
    }
    const sf::Image expected = reference(sf::Vector2u(480, 240), sf::Color::Black, 6, 10, cells, tileCovers);
    EXPECT_EQ(differences(capture(), expected), "");
  }
  // '♥' is tile 3's only while no map takes tile 3 for another code point.
  EXPECT_EQ(countLogged("DisplayManager::drawCharacter(): Warning! Font '" + path +
                        "' has no glyph for U+2665. Drawing its replacement."),
            1);
}

// A bitmap font that does not load leaves the game in the default TrueType
// font, its cells as configured, with the reason in the warning.
TEST_F(BitmapFontWindowTest, BrokenBitmapFontFallsBackToTheDefaultFontWithTheReason) {
  sf::Image odd;
  odd.create(250, 250, sf::Color::White);
  const std::string odd_path = zp_test::tempDir() + "/odd.png";
  ASSERT_TRUE(odd.saveToFile(odd_path));
  std::string short_psf = std::string("\x36\x04\x03\x10", 4) + std::string(4096, '\0');
  struct Case {
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
      {zp_test::writeFile("short.psf", short_psf),
       "PSF header says 512 glyphs of 16 bytes; the file ends after 4100 bytes"},
      {odd_path, "image of 250 x 250 pixels is not a 16 x 16 grid of tiles"},
      {zp_test::tempDir() + "/missing.bdf", "the file cannot be opened (No such file or directory)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // From a bitmap font's geometry back to the configured one.
    ASSERT_EQ(restartDisplay(std::string("font_file:") + TERMINUS + ","), 0);
    ASSERT_EQ(windowSize(), sf::Vector2u(640, 384));
    ASSERT_EQ(restartDisplay("font_file:" + c.path + ",window_background_color:black,"), 0);
    EXPECT_TRUE(logged("DisplayManager::startUp(): Warning! Unable to load font from file '" + c.path +
                       "': " + c.reason + ". Using '" + DEFAULT_TRUETYPE + "'."));
    zp::DisplayManager& display = zp::DisplayManager::getInstance();
    EXPECT_EQ(windowSize(), sf::Vector2u(1024, 768));
    EXPECT_EQ(display.getHorizontalPixels(), 1024);
    EXPECT_EQ(zp::cellWidth(), 12.8f);
    EXPECT_EQ(display.getFont().getInfo().family, "DejaVu Sans Mono");
    clearWindow(sf::Color::Black);
    ASSERT_EQ(display.drawCharacter(zp::Vector(10, 3), 'M', zp::RED), 0);
    EXPECT_GE(zp_test::countPixels(capture(), zp_test::cellArea(10, 3), sf::Color::Red), 20);
  }
}

}  // namespace
