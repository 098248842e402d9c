// Frames of code points with colours of their own, built and drawn: what each
// cell of the headless display holds after a frame is drawn and shown.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <zephel/core/Color.h>
#include <zephel/core/Config.h>
#include <zephel/graphics/Animation.h>
#include <zephel/graphics/DisplayManager.h>
#include <zephel/graphics/Frame.h>
#include <zephel/graphics/Sprite.h>
#include <zephel/resources/ResourceManager.h>
#include "graphics/HeadlessDisplay.h"
#include "LogCapture.h"
#include "TestFiles.h"

namespace {

using Lines = std::vector<std::string>;

// Copies the four channels of an engine colour into the SFML colour that headless cells hold, so
// expected and read-back cells compare with EXPECT_EQ.
sf::Color sfml(zp::Rgba c) { return sf::Color(c.r, c.g, c.b, c.a); }

// Default-constructed; in ink and paper lists it marks a cell without a colour of its own, which
// the expectations below show drawn in the colour passed to draw() and on a transparent paper.
const zp::Rgba NONE;
const zp::Rgba EMBER(255, 64, 0);
const zp::Rgba ROOF(40, 20, 160);

// Each test gets a headless display started from a reset configuration, with the headless backend
// at hand to read cells back; log lines are captured through LogCapture.
class FrameDrawing : public zp_test::LogCapture {
 protected:
  void SetUp() override {
    LogCapture::SetUp();
    // Resetting before loading keeps settings that an earlier test loaded from leaking into this
    // one.
    zp::Config::getInstance().reset();
    zp::Config::getInstance().loadConfig("headless:true,");
    ASSERT_EQ(display().startUp(), 0);
    // If the backend is not the headless one, the fatal assertion below stops the test before any
    // call to cell() could use a null pointer.
    p_headless = dynamic_cast<zp::HeadlessDisplay*>(display().getBackend());
    ASSERT_NE(p_headless, nullptr);
  }
  void TearDown() override {
    // The resource manager goes down first because one test starts it to load a sprite; the
    // configuration is then reset for the next test.
    zp::ResourceManager::getInstance().shutDown();
    display().shutDown();
    zp::Config::getInstance().reset();
    LogCapture::TearDown();
  }

  static zp::DisplayManager& display() { return zp::DisplayManager::getInstance(); }

  // The cell at column x, row y once the frame drawn so far is shown.
  zp::HeadlessDisplay::Cell cell(int x, int y) const { return p_headless->getCell(x, y); }

  zp::HeadlessDisplay* p_headless = nullptr;
};

// Drawn at (10, 5.5), a 3 x 2 frame covers columns 9 to 11 and rows 5 and 6.
TEST_F(FrameDrawing, EachCellIsDrawnInItsOwnInkOnItsOwnBackgroundElseInTheSpritesColour) {
  // "/^\" above a wide character and "*": the roof on a background of its
  // own, the star in ember; the rest in the colour drawn with.
  const zp::Frame frame(3, 2, U"/^\\漢*", {NONE, EMBER, NONE, NONE, NONE, EMBER}, {ROOF, ROOF, ROOF, NONE, NONE, NONE});
  EXPECT_EQ(frame.draw(zp::Vector(10, 5.5f), zp::GREEN, 0), -1);  // headless: nothing was shown
  // Drawn cells reach getCell() only once the frame is presented.
  ASSERT_EQ(display().presentFrame(), -1);
  const sf::Color green = sfml(zp::GREEN);
  // Code points fill the frame row by row, and the wide 漢 takes columns 9 and 10 of row 6. That
  // leaves column 10 as code 0 marked as a tail and pushes '*' to column 11. Inks 1 and 5 are
  // ember, and papers 0 to 2 are the roof.
  const struct {
    int x, y;
    char32_t ch;
    sf::Color ink, paper;
    bool wide_tail;
  } expected[] = {
      {9, 5, U'/', green, sfml(ROOF), false},  {10, 5, U'^', sfml(EMBER), sfml(ROOF), false},
      {11, 5, U'\\', green, sfml(ROOF), false}, {9, 6, U'漢', green, sf::Color::Transparent, false},
      {10, 6, 0, green, sf::Color::Transparent, true}, {11, 6, U'*', sfml(EMBER), sf::Color::Transparent, false},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(std::to_string(e.x) + ", " + std::to_string(e.y));
    const zp::HeadlessDisplay::Cell c = cell(e.x, e.y);
    EXPECT_EQ(c.ch, e.ch);
    EXPECT_EQ(c.color, e.ink);
    EXPECT_EQ(c.background, e.paper);
    EXPECT_EQ(c.wide_tail, e.wide_tail);
  }
  // Columns 8 and 12 lie just outside the 9 to 11 the frame covers.
  EXPECT_EQ(cell(8, 5).ch, 0u);
  EXPECT_EQ(cell(12, 6).ch, 0u);
  EXPECT_EQ(messages(), Lines{});
}

// A paper that is not opaque is laid over the window's background, as every
// display shows it.
TEST_F(FrameDrawing, ABackgroundThatIsNotOpaqueLiesOverTheWindowsBackground) {
  const zp::Rgba glass(0, 128, 255, 128);
  const zp::Frame frame(1, 1, U"o", {}, {glass});
  frame.draw(zp::Vector(4, 4), zp::WHITE, 0);
  display().presentFrame();
  // The expected paper is the glass blended by over() onto the window background, then held at
  // full alpha.
  const zp::Rgba seen = glass.over(display().getBackgroundColor());
  EXPECT_EQ(cell(4, 4).background, sf::Color(seen.r, seen.g, seen.b, 255));
  EXPECT_EQ(cell(4, 4).color, sfml(zp::WHITE));
}

// Transparency is a code point, and a char above 127 still means its byte.
TEST_F(FrameDrawing, TransparentCellsAndTheRightHalvesOfWideCharactersDrawNothing) {
  struct Case {
    const char* name;
    zp::Frame frame;
    char32_t transparency;
    std::u32string row;  // what columns 9 to 12 of row 5 show
  };
  // In the cases below, a transparent wide character leaves both of its columns empty. With 'a'
  // transparent instead, 字 and its code 0 tail fill columns 9 and 10, and column 11 is left empty.
  // A transparency of 0 hides nothing, so spaces are drawn as spaces.
  const Case cases[] = {
      {"a shade is transparent", zp::Frame(4, 1, U"░a░b"), U'░', {0, U'a', 0, U'b'}},
      {"a wide character is transparent", zp::Frame(4, 1, U"字ab"), U'字', {0, 0, U'a', U'b'}},
      {"a wide character drawn", zp::Frame(4, 1, U"字ab"), U'a', {U'字', 0, 0, U'b'}},
      {"a byte frame's high byte", zp::Frame(4, 1, std::string("\xe9x\xe9y")), static_cast<char32_t>('\xe9'),
       {0, U'x', 0, U'y'}},
      {"nothing transparent", zp::Frame(4, 1, "a b "), 0, U"a b "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Columns 9 to 12 for a frame of width 4 at x = 10.5.
    c.frame.draw(zp::Vector(10.5f, 5), zp::YELLOW, c.transparency);
    display().presentFrame();
    std::u32string row;
    // A wide character's tail reads as code 0, like a cell nothing was drawn in.
    for (int x = 9; x < 13; x++) row += cell(x, 5).ch;
    EXPECT_EQ(row, c.row);
  }
}

TEST_F(FrameDrawing, BeforeStartUpTheFirstCellSaysSoAndTheRestAreNotTried) {
  display().shutDown();
  // With the display stopped and the configuration reset, draw() has no display to write to.
  zp::Config::getInstance().reset();
  const zp::Frame frame(3, 1, U"abc", {EMBER, EMBER, EMBER});
  EXPECT_EQ(frame.draw(zp::Vector(5, 5), zp::WHITE, 0), -1);
  // Exactly one line for three cells shows the draw stops at the first failure.
  EXPECT_EQ(messages(), Lines{"DisplayManager not started!"});
}

using FrameBuilding = zp_test::LogCapture;

TEST_F(FrameBuilding, CodePointsAndColoursMustFillTheFrameRowByRowOrTheFrameIsEmpty) {
  struct Case {
    const char* name;
    int width, height;
    std::u32string code_points;
    size_t inks, papers;
  };
  // In these cases, "ab漢cd" crosses a row end because 'a', 'b' and the two cells of 漢 make four
  // cells in a row of three. 0x110000 lies past Unicode. One ink for two cells, or three papers
  // for two, does not match the frame. For a -2 x -1 frame, the product 2 matches the two code
  // points, yet the frame is still refused.
  const Case cases[] = {
      {"too few", 3, 2, U"abcde", 0, 0},
      {"too many", 2, 1, U"abc", 0, 0},
      {"a wide character across the end of a row", 3, 2, U"ab漢cd", 0, 0},
      {"a wide character in a frame one wide", 1, 2, U"漢", 0, 0},
      {"no code point", 0x7FFF, 2, {0x110000, U'a'}, 0, 0},
      {"inks for fewer cells", 2, 1, U"ab", 1, 0},
      {"papers for more cells", 2, 1, U"ab", 0, 3},
      {"a negative side", -2, -1, U"ab", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = messages().size();
    // An empty colour list stands for no colours at all and is accepted, as the good frame below
    // shows. Only a non-empty list of the wrong length is refused.
    const zp::Frame frame(c.width, c.height, c.code_points, std::vector<zp::Rgba>(c.inks, EMBER),
                          std::vector<zp::Rgba>(c.papers, ROOF));
    EXPECT_EQ(frame.getWidth(), 0);
    EXPECT_EQ(frame.getHeight(), 0);
    EXPECT_EQ(frame.getData(), "");
    EXPECT_EQ(frame.getCharacter(0, 0), 0u);
    EXPECT_EQ(messagesSince(before), Lines{"Frame::Frame(): Error! Code points and colours do not fill a " +
                                           std::to_string(c.width) + " x " + std::to_string(c.height) +
                                           " frame. Frame left empty."});
  }
  // 'a' and 漢 fill row 0, and 字 and 'b' fill row 1. Column 2 of row 0 is therefore 漢's tail, read
  // back as 0.
  const zp::Frame good(3, 2, U"a漢字b", {}, std::vector<zp::Rgba>(6, ROOF));
  EXPECT_EQ(good.getData(), "a漢字b");
  EXPECT_EQ(good.getCharacter(1, 0), U'漢');
  EXPECT_EQ(good.getCharacter(2, 0), 0u);
  EXPECT_EQ(good.getPaper(2, 1), ROOF);
  EXPECT_EQ(good.getInk(2, 1), NONE);
  // Column 3 lies outside a frame three wide, so the paper read there is NONE rather than an
  // error.
  EXPECT_EQ(good.getPaper(3, 0), NONE);
}

// The file's layers reach the screen through the sprite and its animation.
TEST_F(FrameDrawing, ALoadedSpritesLayersAreWhatAnAnimationDraws) {
  // The palette letters name colours that the colour and background layers use cell by cell. '.'
  // leaves the sprite colour cyan, or no paper, and '~' is the transparency. The sprite is drawn
  // at (10, 5.5), so it covers columns 9 to 11 of rows 5 and 6, as in the first test.
  const std::string path = zp_test::writeFile(
      "hut.txt", "<HEADER>\nframes 1\nwidth 3\nheight 2\ncolor cyan\ntransparency ~\npalette r #ff4000\n"
                 "palette b #2814a0\n</HEADER>\n<BODY>\n<^>\n~漢\ncolor\n.r.\n...\nbackground\nbbb\n...\nend\n"
                 "</BODY>\n<FOOTER>\nversion 1\n</FOOTER>\n");
  zp::ResourceManager& rm = zp::ResourceManager::getInstance();
  ASSERT_EQ(rm.startUp(), 0);
  ASSERT_EQ(rm.loadSprite(path, "hut"), 0);
  zp::Animation animation;
  animation.setSprite(rm.getSprite("hut"));
  animation.draw(zp::Vector(10, 5.5f));
  display().presentFrame();
  const sf::Color cyan = sfml(zp::CYAN);
  EXPECT_EQ(cell(9, 5).ch, U'<');
  EXPECT_EQ(cell(9, 5).color, cyan);
  EXPECT_EQ(cell(9, 5).background, sfml(ROOF));
  EXPECT_EQ(cell(10, 5).color, sfml(EMBER));
  EXPECT_EQ(cell(10, 5).background, sfml(ROOF));
  EXPECT_EQ(cell(9, 6).ch, 0u);  // transparent
  EXPECT_EQ(cell(10, 6).ch, U'漢');
  EXPECT_EQ(cell(10, 6).color, cyan);
  EXPECT_EQ(cell(10, 6).background, sf::Color::Transparent);
  EXPECT_TRUE(cell(11, 6).wide_tail);
}

}  // namespace
