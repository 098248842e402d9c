// Code points past ASCII drawn in the window through the display, in 24-bit
// inks on backgrounds of their own: the batch must leave the pixels that one
// rectangle and one text a cell leave. A code point the font lacks is drawn as
// the font's replacement, and the log says so once per code point and start-up.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <zephel/core/Color.h>
#include <zephel/core/utf8.h>
#include <zephel/graphics/DisplayManager.h>
#include "PerCellDisplay.h"
#include "WindowFixture.h"
#include "graphics/CellBatch.h"

namespace {

using Cells = std::vector<zp::CellBatch::Cell>;

const char* const UNIFONT = "/usr/share/fonts/opentype/unifont/unifont.otf";
// Unifont's supplement for private use: no Latin letters and no U+FFFD.
const char* const UNIFONT_CSUR = "/usr/share/fonts/opentype/unifont/unifont_csur.otf";

zp::DisplayManager& display() { return zp::DisplayManager::getInstance(); }
zp::CellBatch& batch() { return *display().getCellBatch(); }

// A smooth ramp of 24-bit colours, so that no two neighbours share one.
zp::Rgba ramp(int i, int shift) {
  return zp::Rgba(static_cast<unsigned char>((i * 7 + shift) % 256), static_cast<unsigned char>((i * 3 + 90) % 256),
                  static_cast<unsigned char>((255 - i * 5 + shift) % 256), 255);
}

std::string missingLine(const std::string& font, const char* code) {
  return "DisplayManager::drawCharacter(): Warning! Font '" + font + "' has no glyph for U+" + code +
         ". Drawing its replacement.";
}

class DisplayUnicodeWindowTest : public zp_test::WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    ASSERT_NE(display().getCellBatch(), nullptr);
    ASSERT_TRUE(reference.load());
    makeTargets();
  }

  void makeTargets() {
    const sf::Vector2u size = display().peekWindow()->getSize();
    p_batched = std::make_unique<sf::RenderTexture>();
    p_per_cell = std::make_unique<sf::RenderTexture>();
    ASSERT_TRUE(p_batched->create(size.x, size.y));
    ASSERT_TRUE(p_per_cell->create(size.x, size.y));
  }

  // Restarts the display with another font, and the reference with it.
  void useFont(const std::string& file) {
    ASSERT_EQ(restartDisplay("font_file:" + file + ","), 0);
    ASSERT_TRUE(reference.load());
    makeTargets();
  }

  // The cells draw() has the display collect, drawn by its batch onto one
  // cleared target and one by one onto the other.
  void render(const std::function<void()>& draw, sf::Image& batched, sf::Image& per_cell) {
    batch().clear();
    draw();
    cells = batch().getCells();
    p_batched->clear(reference.background());
    batch().flush(*p_batched, true);
    p_batched->display();
    batched = p_batched->getTexture().copyToImage();
    p_per_cell->clear(reference.background());
    reference.drawCells(*p_per_cell, cells);
    p_per_cell->display();
    per_cell = p_per_cell->getTexture().copyToImage();
  }

  // The pixels that differ between the two images.
  static int differing(const sf::Image& a, const sf::Image& b) {
    int count = 0;
    for (unsigned y = 0; y < a.getSize().y; y++)
      for (unsigned x = 0; x < a.getSize().x; x++)
        if (a.getPixel(x, y) != b.getPixel(x, y)) count++;
    return count;
  }

  // The pixels of the background of cell (x, y): a tenth of a cell left of
  // and a fifth of a cell below the cell itself.
  static sf::IntRect paperArea(float x, float y) {
    const float width = zp::cellWidth();
    const float height = zp::cellHeight();
    return zp_test::pixelsCovered(x * width - width / 10.0f, y * height + height / 5.0f, width, height);
  }

  // The pixels of the background of cell (x, y) that are not of its colour:
  // ink, or ink blended into it.
  static int inkIn(const sf::Image& image, float x, float y, sf::Color paper) {
    const sf::IntRect area = paperArea(x, y);
    return area.width * area.height - zp_test::countPixels(image, area, paper);
  }

  // The log's lines about missing glyphs.
  std::vector<std::string> missingLines(size_t since = 0) const {
    std::vector<std::string> lines;
    for (const std::string& line : messagesSince(since))
      if (line.find("has no glyph") != std::string::npos) lines.push_back(line);
    return lines;
  }

  zp_test::PerCellDisplay reference;
  Cells cells;
  std::unique_ptr<sf::RenderTexture> p_batched;
  std::unique_ptr<sf::RenderTexture> p_per_cell;
};

// Each line of the table drawn as UTF-8 text and again code point by code
// point, every cell on its own background, all in one frame.
TEST_F(DisplayUnicodeWindowTest, BoxesShadesAndLettersPastAsciiAreDrawnAsPerCell) {
  struct Line {
    const char* what;
    const char* text;
  };
  const Line lines[] = {
      {"box drawing", "─│┌┐└┘├┤┬┴┼ ═║╔╗╚╝"},
      {"blocks and shades", "█▀▄▌▐░▒▓"},
      {"Latin-1 and Latin Extended", "ÀÉÎÕÜßæøñçÿ ĀăĆčĐęĞħĲŁŋŒšŽƒŦ"},
      {"Greek", "ΑΒΓΔΘΛΞΠΣΦΨΩ αβγδεζηθλμπσφψω"},
      {"Cyrillic", "АБВГДЖЗИЙЛФЦЧШЩЪЫЬЭЮЯ абвжзщыюя"},
  };
  const auto draw = [&] {
    int row = 0;
    for (const Line& line : lines) {
      display().drawText(zp::Vector(1, static_cast<float>(row)), line.text, zp::ALIGN_LEFT, ramp(row, 40),
                         ramp(row + 11, 0));
      std::u32string code_points;
      size_t bad = 0;
      ASSERT_TRUE(zp::decodeUtf8(line.text, code_points, bad)) << line.what;
      for (size_t i = 0; i < code_points.size(); i++) {
        const int cell = static_cast<int>(i);
        display().drawCharacter(zp::Vector(static_cast<float>(1 + i), static_cast<float>(row + 1)), code_points[i],
                                ramp(cell * 9 + row, 0), ramp(cell * 4 + row * 30, 128));
      }
      row += 3;
    }
    // Glyphs reaching into each other's cells: a dense block of lines and shades.
    for (int y = 16; y < 24; y++)
      for (int x = 0; x < 80; x++) {
        const char32_t dense[] = {U'─', U'│', U'┼', U'█', U'▓', U'Ж', U'Ω', U'╬'};
        display().drawCharacter(zp::Vector(static_cast<float>(x), static_cast<float>(y)), dense[(x + y) % 8],
                                ramp(x + y * 80, 0), ramp(x * 3 + y, 60));
      }
  };
  sf::Image batched;
  sf::Image per_cell;
  render(draw, batched, per_cell);
  EXPECT_EQ(differing(batched, per_cell), 0);
  // Each line drew ink of its own code points (no replacement among them):
  // the font has them all, and the log says nothing.
  for (size_t i = 0; i < sizeof(lines) / sizeof(lines[0]); i++) {
    const float row = static_cast<float>(3 * i);
    const sf::Color paper(ramp(static_cast<int>(row) + 11, 0).r, ramp(static_cast<int>(row) + 11, 0).g,
                          ramp(static_cast<int>(row) + 11, 0).b);
    EXPECT_GT(inkIn(batched, 1, row, paper), 20) << lines[i].what;
  }
  EXPECT_EQ(missingLines(), std::vector<std::string>());
}

// Unifont draws East Asian wide characters over two cells: the background
// spans both and so does the glyph; one whose right half falls off the last
// column shows as its background only.
TEST_F(DisplayUnicodeWindowTest, AWideCharacterTakesTwoCellsAndAtTheRightEdgeOnlyItsBackground) {
  useFont(UNIFONT);
  const zp::Rgba paper(200, 40, 90, 255);
  const auto draw = [&] {
    display().drawText(zp::Vector(10, 4), "中文字", zp::ALIGN_LEFT, zp::Rgba(250, 240, 10, 255), paper);
    display().drawCharacter(zp::Vector(20, 6), U'漢', zp::Rgba(20, 250, 200, 255), zp::Rgba(10, 20, 120, 255));
    display().drawText(zp::Vector(30, 8), "a中b", zp::ALIGN_LEFT, zp::Rgba(255, 255, 255, 255));
    display().drawCharacter(zp::Vector(79, 10), U'中', zp::Rgba(255, 255, 255, 255), paper);
  };
  sf::Image batched;
  sf::Image per_cell;
  render(draw, batched, per_cell);
  EXPECT_EQ(differing(batched, per_cell), 0);
  const sf::Color paper_color(paper.r, paper.g, paper.b);
  // "中文字" lays out over six cells: ink in both halves of each.
  for (int cell = 10; cell < 16; cell++) EXPECT_GT(inkIn(batched, static_cast<float>(cell), 4, paper_color), 5) << cell;
  // The text after a wide character starts two cells on.
  ASSERT_EQ(cells.size(), 3u + 1u + 3u + 1u);
  EXPECT_EQ(cells[6].ch, U'b');
  EXPECT_EQ(cells[6].x, zp::spacesToPixels(zp::Vector(33, 8)).getX());
  // At the right edge: a space on the character's background, nothing else.
  EXPECT_EQ(cells[7].ch, U' ');
  EXPECT_EQ(inkIn(batched, 79, 10, paper_color), 0);
  EXPECT_GT(paperArea(79, 10).width * paperArea(79, 10).height, 300);
  EXPECT_EQ(missingLines(), std::vector<std::string>());
}

// The default font has no private-use or Han characters: each is drawn as its
// U+FFFD, a wide one on two cells of background, and reported once whatever
// the number of times it is drawn; a new start-up reports it again.
TEST_F(DisplayUnicodeWindowTest, ACodePointTheFontLacksIsDrawnAsItsReplacementAndReportedOnce) {
  const std::string font = zp_test::runDir() + "/zp-font.ttf";
  const zp::Rgba ink(250, 200, 20, 255);
  const zp::Rgba paper(30, 60, 200, 255);
  const auto draw = [&] {
    display().drawCharacter(zp::Vector(5, 3), U'\uE000', ink, paper);
    display().drawCharacter(zp::Vector(7, 3), U'\uE000', ink, paper);
    display().drawText(zp::Vector(10, 3), "中x\u0F00", zp::ALIGN_LEFT, ink, paper);
  };
  reference.setGlyphOf([](char32_t ch) { return ch == U'x' ? ch : U'\uFFFD'; });
  sf::Image batched;
  sf::Image per_cell;
  for (int frame = 0; frame < 2; frame++) {
    render(draw, batched, per_cell);
    EXPECT_EQ(differing(batched, per_cell), 0) << "frame " << frame;
  }
  const sf::Color paper_color(paper.r, paper.g, paper.b);
  EXPECT_GT(inkIn(batched, 5, 3, paper_color), 20);
  // The wide one keeps its two cells: "x" comes after them.
  ASSERT_EQ(cells.size(), 5u);
  EXPECT_EQ(cells[3].x, zp::spacesToPixels(zp::Vector(12, 3)).getX());
  const std::vector<std::string> once = {missingLine(font, "E000"), missingLine(font, "4E2D"),
                                         missingLine(font, "0F00")};
  EXPECT_EQ(missingLines(), once);

  const size_t before = messages().size();
  ASSERT_EQ(restartDisplay(""), 0);
  ASSERT_TRUE(reference.load());
  makeTargets();
  render(draw, batched, per_cell);
  EXPECT_EQ(differing(batched, per_cell), 0) << "after a new start-up";
  EXPECT_EQ(missingLines(before), once);
}

// A font without U+FFFD: what it lacks is drawn as its missing-glyph box (its
// glyph 0), the same box SFML draws for any code point the font lacks.
TEST_F(DisplayUnicodeWindowTest, AFontWithoutAReplacementCharacterDrawsItsMissingGlyphBox) {
  useFont(UNIFONT_CSUR);
  const zp::Rgba ink(255, 255, 255, 255);
  const zp::Rgba paper(90, 0, 40, 255);
  const auto draw = [&] {
    display().drawText(zp::Vector(4, 2), "AB", zp::ALIGN_LEFT, ink, paper);
    display().drawCharacter(zp::Vector(4, 5), U'\uE000', ink, paper);  // the font has this one
  };
  sf::Image batched;
  sf::Image per_cell;
  render(draw, batched, per_cell);
  EXPECT_EQ(differing(batched, per_cell), 0);
  const sf::Color paper_color(paper.r, paper.g, paper.b);
  EXPECT_GT(inkIn(batched, 4, 2, paper_color), 20);
  EXPECT_GT(inkIn(batched, 5, 2, paper_color), 20);
  EXPECT_EQ(missingLines(),
            std::vector<std::string>({missingLine(UNIFONT_CSUR, "0041"), missingLine(UNIFONT_CSUR, "0042")}));
}

}  // namespace
