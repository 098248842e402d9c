// Frames drawn on a real window: centred on their position, transparent cells
// skipped. The background is red, so every drawn cell shows as a red rectangle.
#include <gtest/gtest.h>

#include <zephel/graphics/Animation.h>
#include <zephel/graphics/DisplayManager.h>
#include <zephel/graphics/Frame.h>
#include <zephel/graphics/Sprite.h>
#include "WindowFixture.h"

namespace {

using zp_test::countPixels;
using zp_test::pixelBounds;
using zp_test::pixelsCovered;

bool isRed(sf::Color c) { return c.r == 255 && c.g == 0 && c.b == 0; }

class SpriteWindowTest : public zp_test::WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    ASSERT_EQ(restartDisplay("window_background_color:red,"), 0);
    clearWindow(sf::Color::Black);
  }

  // Where the background rectangles of the cells from (x, y), w cells wide and
  // h high, land: a tenth of a cell left, a fifth of a cell down.
  static sf::IntRect cellsBackground(float x, float y, float w, float h) {
    return pixelsCovered(x * 12.8f - 1.28f, y * 32 + 6.4f, w * 12.8f, h * 32);
  }

  static sf::IntRect whole() { return sf::IntRect(0, 0, 1024, 768); }
};

TEST_F(SpriteWindowTest, FramesAreCentredOnThePosition) {
  struct Case {
    int width, height;
    float first_x, first_y;  // the cell of the frame's top-left character
  };
  const Case cases[] = {
      {3, 1, 9.0f, 5.0f},  // odd: the middle column at x = 10
      {4, 2, 8.5f, 4.5f},  // even: between the middle columns and rows
      {1, 3, 10.0f, 4.0f},
  };
  for (const Case& c : cases) {
    clearWindow(sf::Color::Black);
    const zp::Frame frame(c.width, c.height, std::string(c.width * c.height, ' '));
    ASSERT_EQ(frame.draw(zp::Vector(10, 5), zp::WHITE, 0), 0);
    const sf::Image image = capture();
    const sf::IntRect expected = cellsBackground(c.first_x, c.first_y, c.width, c.height);
    EXPECT_EQ(pixelBounds(image, whole(), isRed), expected) << c.width << " x " << c.height;
    // Spaces paint every cell: no gaps between them.
    EXPECT_EQ(countPixels(image, whole(), sf::Color::Red), expected.width * expected.height)
        << c.width << " x " << c.height;
  }
}

TEST_F(SpriteWindowTest, TransparentCharactersAreSkipped) {
  zp::Sprite sprite(1);
  sprite.setWidth(3);
  sprite.setHeight(1);
  sprite.setColor(zp::GREEN);
  sprite.setTransparency('#');
  ASSERT_EQ(sprite.addFrame(zp::Frame(3, 1, "#o#")), 0);
  zp::Animation animation;
  animation.setSprite(&sprite);

  ASSERT_EQ(animation.draw(zp::Vector(10, 5)), 0);
  const sf::Image image = capture();
  EXPECT_EQ(countPixels(image, cellsBackground(9, 5, 1, 1), sf::Color::Red), 0);
  EXPECT_EQ(countPixels(image, cellsBackground(11, 5, 1, 1), sf::Color::Red), 0);
  EXPECT_GT(countPixels(image, cellsBackground(10, 5, 1, 1), sf::Color::Red), 200);
  EXPECT_GE(countPixels(image, zp_test::cellArea(10, 5), sf::Color::Green), 10);
}

TEST_F(SpriteWindowTest, SpaceIsDrawnUnlessItIsTheTransparentCharacter) {
  const zp::Frame frame(3, 1, "a a");
  const sf::IntRect middle = cellsBackground(10, 5, 1, 1);
  ASSERT_EQ(frame.draw(zp::Vector(10, 5), zp::WHITE, '#'), 0);
  EXPECT_EQ(countPixels(capture(), middle, sf::Color::Red), middle.width * middle.height);

  clearWindow(sf::Color::Black);
  ASSERT_EQ(frame.draw(zp::Vector(10, 5), zp::WHITE, ' '), 0);
  const sf::Image image = capture();
  EXPECT_EQ(countPixels(image, middle, sf::Color::Red), 0);
  EXPECT_GT(countPixels(image, cellsBackground(9, 5, 1, 1), sf::Color::Red), 200);
  EXPECT_GT(countPixels(image, cellsBackground(11, 5, 1, 1), sf::Color::Red), 200);
}

TEST_F(SpriteWindowTest, SpriteDrawsTheRequestedFrameInItsColour) {
  zp::Sprite sprite(2);
  sprite.setColor(zp::YELLOW);
  ASSERT_EQ(sprite.addFrame(zp::Frame(1, 1, " ")), 0);
  ASSERT_EQ(sprite.addFrame(zp::Frame(2, 1, "MM")), 0);
  ASSERT_EQ(sprite.draw(1, zp::Vector(10.5f, 5), 0), 0);
  const sf::Image image = capture();
  EXPECT_GE(countPixels(image, zp_test::cellArea(10, 5), sf::Color::Yellow), 10);
  EXPECT_GE(countPixels(image, zp_test::cellArea(11, 5), sf::Color::Yellow), 10);

  clearWindow(sf::Color::Black);
  EXPECT_EQ(sprite.draw(5, zp::Vector(10, 5), 0), 0);
  EXPECT_EQ(countPixels(capture(), whole(), sf::Color::Black), 1024 * 768);
}

// A cell's own background fills the cell and its own ink draws the glyph; the
// other cells keep the sprite's colour on the window's background.
TEST_F(SpriteWindowTest, CellsWithColoursOfTheirOwnShowThem) {
  const zp::Rgba none;
  const zp::Frame frame(3, 1, U"MM ", {none, zp::Rgba(0, 0, 255), none}, {none, none, zp::Rgba(0, 255, 0)});
  ASSERT_EQ(frame.draw(zp::Vector(10, 5), zp::YELLOW, 0), 0);
  const sf::Image image = capture();
  const sf::IntRect left = cellsBackground(9, 5, 1, 1);
  const sf::IntRect right = cellsBackground(11, 5, 1, 1);
  EXPECT_GT(countPixels(image, left, sf::Color::Red), 200);
  EXPECT_GE(countPixels(image, zp_test::cellArea(9, 5), sf::Color::Yellow), 10);
  EXPECT_GE(countPixels(image, zp_test::cellArea(10, 5), sf::Color::Blue), 10);
  EXPECT_EQ(countPixels(image, zp_test::cellArea(10, 5), sf::Color::Yellow), 0);
  EXPECT_EQ(countPixels(image, right, sf::Color::Green), right.width * right.height);
}

}  // namespace
