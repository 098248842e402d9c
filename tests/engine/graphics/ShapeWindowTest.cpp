// Shapes filled into a real window. A shape for world (10, 5) has its pixel
// position at (128, 160) under the default geometry.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include <zephel/graphics/DisplayManager.h>
#include <zephel/graphics/Shape.h>
#include "WindowFixture.h"

namespace {

using zp_test::pixelBounds;

struct Sample {
  int x, y;
};

class ShapeWindowTest : public zp_test::WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    clearWindow(sf::Color::Black);
  }

  static void expectColour(const sf::Image& image, const Sample& at, sf::Color colour) {
    const sf::Color c = image.getPixel(at.x, at.y);
    EXPECT_TRUE(c.r == colour.r && c.g == colour.g && c.b == colour.b)
        << "pixel (" << at.x << ", " << at.y << ") is (" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
  }

  static bool isWhite(sf::Color c) { return c.r == 255 && c.g == 255 && c.b == 255; }
};

// A circle of radius 24 whose bounding box starts half a size up and left of the
// position: (116, 148) to (164, 196), ten points, the first at the top.
TEST_F(ShapeWindowTest, DefaultCircleIsWhiteOpaqueTenPointsOfRadius24) {
  zp::Shape shape;
  shape.draw(zp::Vector(10, 5));
  const sf::Image image = capture();
  for (const Sample& in : {Sample{140, 172}, Sample{128, 160}, Sample{140, 150}, Sample{140, 193}})
    expectColour(image, in, sf::Color::White);
  for (const Sample& out : {Sample{118, 150}, Sample{165, 172}, Sample{140, 146}, Sample{116, 172}})
    expectColour(image, out, sf::Color::Black);
  // Ten points: the widest vertices are 24 cos 18 degrees from the centre.
  const sf::IntRect bounds = pixelBounds(image, sf::IntRect(0, 0, 300, 300), isWhite);
  EXPECT_NEAR(bounds.left, 117, 1);
  EXPECT_NEAR(bounds.left + bounds.width - 1, 162, 1);
  EXPECT_NEAR(bounds.top, 148, 1);
  EXPECT_NEAR(bounds.top + bounds.height - 1, 195, 1);
}

TEST_F(ShapeWindowTest, OpacityBlendsTheFillAndTheColourIsKept) {
  zp::Shape shape;
  shape.setColor(zp::RED);
  shape.setOpacity(128);
  shape.draw(zp::Vector(10, 5));
  const sf::Color c = capture().getPixel(140, 172);
  EXPECT_NEAR(c.r, 128, 1);
  EXPECT_EQ(c.g, 0);
  EXPECT_EQ(c.b, 0);
  unsigned char r = 0, g = 0, b = 0;
  shape.getRGB(r, g, b);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, 0);
}

TEST_F(ShapeWindowTest, CustomShapeFillsWithItsStoredColour) {
  zp::Shape shape;
  shape.setColor(zp::GREEN);
  shape.draw(zp::Vector(10, 5));
  shape.setColor(zp::CUSTOM);
  shape.draw(zp::Vector(30, 5));  // pixel (384, 160), centre (396, 172)
  shape.setRGB(10, 20, 30);
  shape.draw(zp::Vector(50, 5));  // pixel (640, 160), centre (652, 172)
  const sf::Image image = capture();
  expectColour(image, {140, 172}, sf::Color::Green);
  expectColour(image, {396, 172}, sf::Color::Green);
  expectColour(image, {652, 172}, sf::Color(10, 20, 30));
}

// Radius size / font scale = 12, turned 45 degrees about its top-left origin at
// (128 + 12, 160 - 24 / 1.75): an upright square from (131.5, 154.8) to
// (148.5, 171.7).
TEST_F(ShapeWindowTest, SquareIsAFourPointCircleTurnedUpright) {
  zp::Shape shape;
  shape.setType(zp::SHAPE_SQUARE);
  shape.draw(zp::Vector(10, 5));
  const sf::Image image = capture();
  // Near its corners, which a diamond of the same size would leave empty.
  for (const Sample& in : {Sample{133, 156}, Sample{146, 156}, Sample{133, 170}, Sample{146, 170}, Sample{140, 163}})
    expectColour(image, in, sf::Color::White);
  for (const Sample& out : {Sample{130, 163}, Sample{150, 163}, Sample{140, 153}, Sample{140, 173}, Sample{128, 160}})
    expectColour(image, out, sf::Color::Black);
  const sf::IntRect bounds = pixelBounds(image, sf::IntRect(0, 0, 300, 300), isWhite);
  EXPECT_NEAR(bounds.left, 132, 1);
  EXPECT_NEAR(bounds.left + bounds.width - 1, 147, 1);
  EXPECT_NEAR(bounds.top, 155, 1);
  EXPECT_NEAR(bounds.top + bounds.height - 1, 171, 1);
}

// Radius half the size, bounding box centred on the position: apex (128, 148),
// base corners (117.6, 166) and (138.4, 166). Drawn after a square, it must not
// inherit the square's turn.
TEST_F(ShapeWindowTest, TriangleStandsOnItsBaseEvenAfterASquare) {
  zp::Shape square;
  square.setType(zp::SHAPE_SQUARE);
  square.draw(zp::Vector(40, 15));
  zp::Shape triangle;
  triangle.setType(zp::SHAPE_TRIANGLE);
  triangle.setColor(zp::CYAN);
  triangle.draw(zp::Vector(10, 5));
  const sf::Image image = capture();
  for (const Sample& in : {Sample{128, 151}, Sample{128, 160}, Sample{120, 164}, Sample{136, 164}})
    expectColour(image, in, sf::Color::Cyan);
  for (const Sample& out : {Sample{120, 152}, Sample{136, 152}, Sample{128, 168}, Sample{128, 146}})
    expectColour(image, out, sf::Color::Black);
}

// A size that is no number is refused, so the shape draws at the size it had;
// and a font scale that is none gives every new shape a size that draws.
TEST_F(ShapeWindowTest, ASizeThatIsNoNumberLeavesTheShapeDrawable) {
  zp::Shape shape;
  shape.setSize(std::numeric_limits<float>::quiet_NaN());
  shape.draw(zp::Vector(10, 5));
  const sf::IntRect bounds = pixelBounds(capture(), sf::IntRect(0, 0, 300, 300), isWhite);
  // The default circle of radius 24.
  EXPECT_NEAR(bounds.left, 117, 1);
  EXPECT_NEAR(bounds.top, 148, 1);
  EXPECT_NEAR(bounds.height, 48, 1);

  ASSERT_EQ(restartDisplay("font_scale:nan,"), 0);
  clearWindow(sf::Color::Black);
  zp::Shape from_config;
  EXPECT_TRUE(std::isfinite(from_config.getSize()));
  from_config.draw(zp::Vector(10, 5));
  EXPECT_GT(zp_test::countPixels(capture(), sf::IntRect(0, 0, 300, 300), sf::Color::White), 0);
}

}  // namespace
