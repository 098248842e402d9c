// A fixture for tests that draw into a real window on the X display (Xvfb under
// ctest) and read the pixels back. It points the log at a temporary file (see
// LogCapture), loads a configuration that is not headless, with the default
// geometry (1024 x 768 pixels, 80 x 24 cells of 12.8 x 32 pixels) and the staged
// font from ZP_RUN_DIR, and starts the display manager. TearDown stops it.
//
//   class MyWindowTest : public zp_test::WindowFixture {};
//   TEST_F(MyWindowTest, DrawsSomething) {
//     clearWindow(sf::Color::Black);
//     zp::DisplayManager::getInstance().drawCharacter(zp::Vector(10, 3), 'M', zp::RED);
//     sf::Image image = capture();   // before presentFrame, which clears
//     EXPECT_GT(countPixels(image, cellArea(10, 3), sf::Color::Red), 0);
//   }
#pragma once

#include <functional>
#include <string>

#include <SFML/Graphics.hpp>

#include "LogCapture.h"

namespace zp_test {

// The staged run directory (font, configuration, sprites, sounds).
std::string runDir();

// How many pixels of the area have exactly this colour (alpha ignored).
int countPixels(const sf::Image& image, sf::IntRect area, sf::Color color);

// The smallest rectangle holding every pixel of the area for which the test is
// true; width and height 0 when there is none.
sf::IntRect pixelBounds(const sf::Image& image, sf::IntRect area, const std::function<bool(sf::Color)>& test);

// The pixels whose centres lie in the rectangle [left, left + width) x
// [top, top + height): what the rasteriser fills for a shape with those bounds.
sf::IntRect pixelsCovered(float left, float top, float width, float height);

// The pixels of cell (x, y) of the view under the default geometry (12.8 x 32
// pixels a cell): the glyph's cell, not the shifted background rectangle.
sf::IntRect cellArea(float x, float y);

// The pixels an X window shows, as the X server holds them (after a frame was
// presented), read over the given connection (a Display*). Black where they
// cannot be read.
sf::Image shownPixels(void* p_display, unsigned long window, unsigned width, unsigned height);

class WindowFixture : public LogCapture {
 protected:
  // Starts the log and the display with the default window configuration.
  void SetUp() override;
  void TearDown() override;

  // Stops the display and starts it again with these configuration items on
  // top of the fixture's own (e.g. "window_background_color:red,"; an item
  // given here overrides the fixture's item of the same key).
  // Returns the display's start-up result.
  int restartDisplay(const std::string& extra_config);

  // What has been drawn since the last clear: the window's back buffer, so call
  // it after drawing and before presentFrame (which shows and then clears).
  sf::Image capture() const;

  // Clears the back buffer to a colour, so a test sees only what it draws.
  void clearWindow(sf::Color color) const;

  // The configuration the fixture loads: not headless, font from the run directory.
  static std::string baseConfig();
};

}  // namespace zp_test
