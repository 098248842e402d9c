// The window's background changed while the game runs (as a reloaded
// configuration does), read back from the real window: the frames after the
// change are pixel for pixel those of a window started with that background,
// whether the last frame is kept in the window or off-screen.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include <zephel/graphics/DisplayManager.h>
#include "WindowFixture.h"
#include "XInput.h"
#include "graphics/CellCanvas.h"

// Xlib's macros would clash with the names above, so it comes last.
#include <X11/Xlib.h>
#undef None
#undef Bool

namespace {

zp::DisplayManager& display() { return zp::DisplayManager::getInstance(); }

// Text on the background, and a cell with a background of its own.
void drawFrame() {
  display().drawText(zp::Vector(10, 5), "Hello", zp::ALIGN_LEFT, zp::WHITE);
  display().drawCharacter(zp::Vector(20, 8), U'#', zp::Rgba(255, 200, 0), zp::Rgba(0, 128, 0));
}

// How many pixels differ in red, green or blue.
int differing(const sf::Image& a, const sf::Image& b) {
  if (a.getSize() != b.getSize()) return -1;
  int count = 0;
  for (unsigned y = 0; y < a.getSize().y; y++)
    for (unsigned x = 0; x < a.getSize().x; x++) {
      const sf::Color p = a.getPixel(x, y);
      const sf::Color q = b.getPixel(x, y);
      if (p.r != q.r || p.g != q.g || p.b != q.b) count++;
    }
  return count;
}

class DisplayBackgroundWindowTest : public zp_test::WindowFixture {
 protected:
  void SetUp() override {
    // Reads of what the X server shows: a window of another test on a shared
    // server could cover this one.
    ASSERT_EQ(zp_test::startPrivateXServer(), "");
    WindowFixture::SetUp();
    p_x = XOpenDisplay(nullptr);
    ASSERT_NE(p_x, nullptr);
  }
  void TearDown() override {
    if (p_x != nullptr) XCloseDisplay(p_x);
    WindowFixture::TearDown();
  }

  // Presents the frame and reads what the window shows, once the X server
  // has put it up (the round trip of asking where the window is).
  sf::Image present() {
    sf::RenderWindow& window = *display().peekWindow();
    EXPECT_EQ(display().presentFrame(), 0);
    window.getPosition();
    const sf::Vector2u size = window.getSize();
    return zp_test::shownPixels(p_x, window.getSystemHandle(), size.x, size.y);
  }

  Display* p_x = nullptr;
};

}  // namespace

TEST_F(DisplayBackgroundWindowTest, ANewBackgroundShowsAsInAWindowStartedWithIt) {
  const zp::Rgba blue(0x20, 0x50, 0xa0);
  ASSERT_EQ(restartDisplay("window_background_color:#2050a0,"), 0);
  drawFrame();
  present();
  drawFrame();
  const sf::Image reference = present();
  const sf::Color shown_blue(blue.r, blue.g, blue.b);
  ASSERT_GT(zp_test::countPixels(reference, sf::IntRect(0, 0, 1024, 768), shown_blue), 1024 * 768 / 2);

  ASSERT_EQ(restartDisplay(""), 0);
  ASSERT_NE(display().getCellCanvas(), nullptr);
  for (const bool keep_window : {true, false}) {
    SCOPED_TRACE(keep_window ? "kept in the window" : "kept off-screen");
    display().getCellCanvas()->setKeepWindow(keep_window);
    display().setBackgroundColor(zp::Rgba(zp::BLACK));
    drawFrame();
    present();
    drawFrame();
    const sf::Image black = present();
    EXPECT_EQ(zp_test::countPixels(black, sf::IntRect(0, 0, 1024, 768), shown_blue), 0);

    // The alpha given is no matter: a background is opaque.
    display().setBackgroundColor(zp::Rgba(blue.r, blue.g, blue.b, 40));
    EXPECT_EQ(display().getBackgroundColor(), blue);
    for (int frame = 0; frame < 3; frame++) {
      drawFrame();
      EXPECT_EQ(differing(present(), reference), 0) << "frame " << frame;
    }
  }
}
