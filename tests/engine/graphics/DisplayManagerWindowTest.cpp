// The display on a real window: where cells land, glyph size and colours, text
// alignment, presenting, and start-up on a live X display.
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <zephel/graphics/DisplayManager.h>
#include <zephel/world/Box.h>
#include <zephel/world/WorldManager.h>
#include "WindowFixture.h"

namespace {

using zp_test::countPixels;
using zp_test::pixelBounds;
using zp_test::pixelsCovered;

// isRed matches only exact full red, so blended glyph edges and other colours do not count.
// notBlack matches any pixel carrying some ink.
bool isRed(sf::Color c) { return c.r == 255 && c.g == 0 && c.b == 0; }
bool notBlack(sf::Color c) { return c.r != 0 || c.g != 0 || c.b != 0; }

class DisplayManagerWindowTest : public zp_test::WindowFixture {
 protected:
  // whole is the full window as a rectangle from its top-left corner, the search area for most
  // pixel checks.
  sf::IntRect whole() const {
    sf::RenderWindow* p_window = zp::DisplayManager::getInstance().peekWindow();
    return sf::IntRect(0, 0, static_cast<int>(p_window->getSize().x), static_cast<int>(p_window->getSize().y));
  }

  // The ink of an 'M' as the display draws it at view cell (0, 0).
  sf::IntRect inkOfDisplayM() {
    clearWindow(sf::Color::Black);
    zp::DisplayManager::getInstance().drawCharacter(zp::Vector(0, 0), 'M', zp::WHITE);
    // Only the top-left 64 by 64 pixels are searched, where the glyph of cell (0, 0) falls.
    return pixelBounds(capture(), sf::IntRect(0, 0, 64, 64), notBlack);
  }

  // The ink of an 'M' drawn directly in the staged font at this size.
  sf::IntRect inkOfM(unsigned int character_size) {
    sf::Font font;
    // The staged font is drawn bold, so its ink can be compared pixel for pixel with what
    // drawCharacter produces. A failed load is reported by EXPECT_TRUE without stopping the test.
    EXPECT_TRUE(font.loadFromFile(zp_test::runDir() + "/zp-font.ttf"));
    sf::Text text("M", font, character_size);
    text.setStyle(sf::Text::Bold);
    clearWindow(sf::Color::Black);
    zp::DisplayManager::getInstance().getWindow()->draw(text);
    return pixelBounds(capture(), sf::IntRect(0, 0, 64, 64), notBlack);
  }
};

// A space draws only its background rectangle: one cell, a tenth of a cell left
// of and a fifth of a cell below the glyph's origin at (128, 96).
TEST_F(DisplayManagerWindowTest, SpacePaintsItsShiftedBackgroundRectangle) {
  // The red background makes the space's cell rectangle stand out against the black the window is
  // cleared to.
  ASSERT_EQ(restartDisplay("window_background_color:red,"), 0);
  clearWindow(sf::Color::Black);
  ASSERT_EQ(zp::DisplayManager::getInstance().drawCharacter(zp::Vector(10, 3), ' ', zp::WHITE), 0);
  const sf::Image image = capture();
  // (126.72, 102.4) to (139.52, 134.4): pixel centres 127..139 and 102..133.
  EXPECT_EQ(pixelBounds(image, whole(), isRed), sf::IntRect(127, 102, 13, 32));
  // The pixel count equals the full 13 by 32 bounds, so the rectangle is solid red with no blended
  // edge.
  EXPECT_EQ(countPixels(image, whole(), sf::Color::Red), 13 * 32);
}

TEST_F(DisplayManagerWindowTest, WorldPositionsAreDrawnRelativeToTheView) {
  ASSERT_EQ(restartDisplay("window_background_color:red,"), 0);
  // The view starts at (5, 1), so world position (15, 4) is view cell (10, 3) and lands on the
  // same pixels as in the test above.
  zp::WorldManager::getInstance().setView(zp::Box(zp::Vector(5, 1), 80, 24));
  clearWindow(sf::Color::Black);
  ASSERT_EQ(zp::DisplayManager::getInstance().drawCharacter(zp::Vector(15, 4), ' ', zp::WHITE), 0);
  EXPECT_EQ(pixelBounds(capture(), whole(), isRed), sf::IntRect(127, 102, 13, 32));
}

TEST_F(DisplayManagerWindowTest, GlyphOriginOfCellTenThreeIsPixel128By96) {
  const sf::IntRect at_origin = inkOfDisplayM();
  ASSERT_GT(at_origin.width, 0);
  // The glyph of cell (0, 0) stays in the top-left corner of the window.
  EXPECT_LT(at_origin.left + at_origin.width, 17);
  EXPECT_LT(at_origin.top + at_origin.height, 33);

  clearWindow(sf::Color::Black);
  zp::DisplayManager::getInstance().drawCharacter(zp::Vector(10, 3), 'M', zp::WHITE);
  const sf::IntRect moved = pixelBounds(capture(), whole(), notBlack);
  // Moving from cell (0, 0) to (10, 3) shifts the ink by exactly 128 and 96 pixels and keeps its
  // size, so the glyph is placed at the cell's pixel position.
  EXPECT_EQ(moved, sf::IntRect(at_origin.left + 128, at_origin.top + 96, at_origin.width, at_origin.height));
}

TEST_F(DisplayManagerWindowTest, CharacterSizeIsFontScaleTimesTheSmallerCellSide) {
  // Default: 2.0 x 12.8 = 25.6, truncated to 25.
  const sf::IntRect drawn = inkOfDisplayM();
  // The display's M must match the font at size 25 and differ from 24 and 26. Since rounding 25.6
  // would give 26, this shows the size is truncated.
  EXPECT_EQ(drawn, inkOfM(25));
  EXPECT_NE(drawn, inkOfM(26));
  EXPECT_NE(drawn, inkOfM(24));

  // 10 x 30 pixel cells: 2.0 x 10 = 20.
  ASSERT_EQ(restartDisplay("window_horizontal_pixels:1000,window_vertical_pixels:600,"
                           "window_horizontal_chars:100,window_vertical_chars:20,"),
            0);
  EXPECT_EQ(zp::DisplayManager::getInstance().peekWindow()->getSize(), sf::Vector2u(1000, 600));
  EXPECT_EQ(inkOfDisplayM(), inkOfM(20));
}

TEST_F(DisplayManagerWindowTest, GlyphsAreInkedInTheirColour) {
  struct Case {
    zp::Color color;
    sf::Color expected;
  };
  const Case cases[] = {
      {zp::RED, sf::Color::Red},     {zp::GREEN, sf::Color::Green},     {zp::YELLOW, sf::Color::Yellow},
      {zp::BLUE, sf::Color::Blue},   {zp::MAGENTA, sf::Color::Magenta}, {zp::CYAN, sf::Color::Cyan},
      {zp::WHITE, sf::Color::White},
  };
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  clearWindow(sf::Color::Black);
  // Glyphs go into every second column from 1, so each glyph has its own cell area to count in.
  int x = 1;
  for (const Case& c : cases) {
    ASSERT_EQ(display.drawCharacter(zp::Vector(static_cast<float>(x), 2), 'M', c.color), 0);
    x += 2;
  }
  // The last slot, column 15 after seven named colours, uses the red, green, blue form with a
  // colour of its own.
  ASSERT_EQ(display.drawCharacter(zp::Vector(static_cast<float>(x), 2), 'M', 10, 200, 30), 0);
  const sf::Image image = capture();
  x = 1;
  for (const Case& c : cases) {
    // The glyph's solid strokes carry the exact colour; its edges are blended.
    EXPECT_GE(countPixels(image, zp_test::cellArea(static_cast<float>(x), 2), c.expected), 20) << "colour " << c.color;
    x += 2;
  }
  EXPECT_GE(countPixels(image, zp_test::cellArea(static_cast<float>(x), 2), sf::Color(10, 200, 30)), 20);

  // Black ink needs a background it can be seen on.
  ASSERT_EQ(restartDisplay("window_background_color:white,"), 0);
  clearWindow(sf::Color::White);
  ASSERT_EQ(zp::DisplayManager::getInstance().drawCharacter(zp::Vector(1, 2), 'M', zp::BLACK), 0);
  EXPECT_GE(countPixels(capture(), zp_test::cellArea(1, 2), sf::Color::Black), 20);
}

// A colour without red, green and blue of its own inks white.
TEST_F(DisplayManagerWindowTest, CustomOrUnsupportedColourInksWhite) {
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  // CUSTOM and 42 are not named colours. drawCharacter and drawText must still return 0 and ink
  // white rather than fail.
  for (int value : {static_cast<int>(zp::CUSTOM), 42}) {
    clearWindow(sf::Color::Black);
    ASSERT_EQ(display.drawCharacter(zp::Vector(1, 1), 'M', static_cast<zp::Color>(value)), 0);
    ASSERT_EQ(display.drawText(zp::Vector(5, 1), "M", zp::ALIGN_LEFT, static_cast<zp::Color>(value)), 0);
    const sf::Image image = capture();
    EXPECT_GE(countPixels(image, zp_test::cellArea(1, 1), sf::Color::White), 20) << value;
    EXPECT_GE(countPixels(image, zp_test::cellArea(5, 1), sf::Color::White), 20) << value;
  }
}

TEST_F(DisplayManagerWindowTest, DrawTextAlignsOnThePosition) {
  ASSERT_EQ(restartDisplay("window_background_color:red,"), 0);
  struct Case {
    const char* text;
    zp::Alignment alignment;
    int first_cell;
  };
  // Four characters at x 10 start at cell 10 when left-aligned, 8 when centred (10 - 4/2) and 6
  // when right-aligned (10 - 4). Five centred characters also start at 8, so half the length is
  // truncated. Alignment 7 is drawn as left.
  const Case cases[] = {
      {"    ", zp::ALIGN_LEFT, 10},
      {"    ", zp::ALIGN_CENTER, 8},
      {"     ", zp::ALIGN_CENTER, 8},
      {"    ", zp::ALIGN_RIGHT, 6},
      {"    ", static_cast<zp::Alignment>(7), 10},
  };
  for (const Case& c : cases) {
    clearWindow(sf::Color::Black);
    ASSERT_EQ(zp::DisplayManager::getInstance().drawText(zp::Vector(10, 5), c.text, c.alignment, zp::WHITE), 0);
    const int length = static_cast<int>(std::string(c.text).size());
    // The red block is offset like a single cell's background, a tenth of a cell (1.28) left and a
    // fifth (6.4) down. It spans length cells of 12.8 by 32 pixels.
    const sf::IntRect expected = pixelsCovered(c.first_cell * 12.8f - 1.28f, 5 * 32 + 6.4f, length * 12.8f, 32);
    EXPECT_EQ(pixelBounds(capture(), whole(), isRed), expected) << length << " characters, alignment " << c.alignment;
  }
}

TEST_F(DisplayManagerWindowTest, DrawTextOfNothingDrawsNothing) {
  ASSERT_EQ(restartDisplay("window_background_color:red,"), 0);
  clearWindow(sf::Color::Black);
  // Empty text still returns 0, and every pixel of the window stays black.
  EXPECT_EQ(zp::DisplayManager::getInstance().drawText(zp::Vector(10, 5), "", zp::ALIGN_CENTER, zp::WHITE), 0);
  EXPECT_EQ(countPixels(capture(), whole(), sf::Color::Black), whole().width * whole().height);
}

TEST_F(DisplayManagerWindowTest, PresentFrameShowsAndClearsToTheBackground) {
  ASSERT_EQ(restartDisplay("window_background_color:blue,"), 0);
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  clearWindow(sf::Color::Black);
  display.drawText(zp::Vector(3, 3), "Zephel", zp::ALIGN_LEFT, zp::YELLOW);
  // After presentFrame the capture finds every pixel blue. The yellow text drawn before it is
  // gone, and the window has been cleared to the configured background.
  ASSERT_EQ(display.presentFrame(), 0);
  EXPECT_EQ(countPixels(capture(), whole(), sf::Color::Blue), whole().width * whole().height);
}

TEST_F(DisplayManagerWindowTest, StartingAgainKeepsTheOneWindow) {
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  // A second startUp must return 0 and keep the same window pointer rather than open another
  // window.
  sf::RenderWindow* p_window = display.getWindow();
  EXPECT_EQ(display.startUp(), 0);
  EXPECT_EQ(display.getWindow(), p_window);
  EXPECT_TRUE(logged("DisplayManager::startUp(): Already started."));
}

// A font file missing, or one that is no font: the game starts all the same,
// in the font the set-up installs.
TEST_F(DisplayManagerWindowTest, AFontThatDoesNotLoadIsReplacedByTheInstalledOneWithAWarning) {
  // A path that does not exist and a file holding plain text both fail to load as a font.
  const std::string not_a_font = zp_test::tempDir() + "/not-a-font.ttf";
  std::ofstream(not_a_font) << "plain text\n";
  for (const std::string& font : {std::string("/nonexistent/zp-font.ttf"), not_a_font}) {
    SCOPED_TRACE(font);
    EXPECT_EQ(restartDisplay("font_file:" + font + ","), 0);
    zp::DisplayManager& display = zp::DisplayManager::getInstance();
    EXPECT_TRUE(logged("DisplayManager::startUp(): Warning! Unable to load font from file '" + font +
                       "'. Using '/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf'."));
    EXPECT_TRUE(display.isStarted());
    // Start-up still succeeds, and the fallback named in the warning is checked by the family name
    // the loaded font reports.
    EXPECT_EQ(display.getFont().getInfo().family, "DejaVu Sans Mono");
  }
}

TEST_F(DisplayManagerWindowTest, ShutDownClosesTheWindow) {
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  // After shutDown the window pointer is null and drawing fails with -1 and the not-started
  // message, as before any start-up.
  display.shutDown();
  EXPECT_EQ(display.getWindow(), nullptr);
  EXPECT_FALSE(display.isStarted());
  EXPECT_EQ(display.drawCharacter(zp::Vector(1, 1), 'a', zp::RED), -1);
  EXPECT_TRUE(logged("DisplayManager not started!"));
}

}  // namespace
