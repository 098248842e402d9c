// Game objects moved by the world and drawn by it into a real window. The
// background colour is red, so every cell a sprite paints shows as a red
// rectangle whose place can be read back exactly.
#include <string>

#include <gtest/gtest.h>

#include <zephel/graphics/Animation.h>
#include <zephel/graphics/DisplayManager.h>
#include <zephel/graphics/Frame.h>
#include <zephel/graphics/Sprite.h>
#include <zephel/world/Object.h>
#include <zephel/world/WorldManager.h>
#include "WindowFixture.h"

namespace {

using zp_test::countPixels;
using zp_test::pixelBounds;
using zp_test::pixelsCovered;

bool isRed(sf::Color c) { return c.r == 255 && c.g == 0 && c.b == 0; }

class WorldWindowTest : public zp_test::WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    ASSERT_EQ(restartDisplay("window_background_color:red,"), 0);
    zp::WorldManager& world = zp::WorldManager::getInstance();
    ASSERT_EQ(world.startUp(), 0);
    world.setBoundary(zp::Box(zp::Vector(0, 0), 80, 24));
    world.setView(zp::Box(zp::Vector(0, 0), 80, 24));
  }

  void TearDown() override {
    zp::WorldManager::getInstance().shutDown();
    WindowFixture::TearDown();
  }

  // A one-frame sprite of w x h copies of a character.
  static void fill(zp::Sprite& sprite, int w, int h, char c, zp::Color color) {
    sprite.setWidth(w);
    sprite.setHeight(h);
    sprite.setColor(color);
    ASSERT_EQ(sprite.addFrame(zp::Frame(w, h, std::string(w * h, c))), 0);
  }

  static zp::Object* showing(zp::Sprite& sprite, zp::Vector position, int altitude) {
    auto* p_o = new zp::Object();
    zp::Animation animation;
    animation.setSprite(&sprite);
    p_o->setAnimation(animation, true);
    p_o->setSolidness(zp::SPECTRAL);
    p_o->setPosition(position);
    p_o->setAltitude(altitude);
    return p_o;
  }

  // Where the background rectangles of the view cells from (x, y), w cells
  // wide and h high, land: a tenth of a cell left, a fifth of a cell down.
  static sf::IntRect cellsBackground(float x, float y, float w, float h) {
    return pixelsCovered(x * 12.8f - 1.28f, y * 32 + 6.4f, w * 12.8f, h * 32);
  }

  static sf::IntRect whole() { return sf::IntRect(0, 0, 1024, 768); }

  zp::Sprite block{1};
  zp::Sprite letter{1};
  zp::Sprite blue_letter{1};
};

}  // namespace

TEST_F(WorldWindowTest, AMovingObjectIsDrawnWhereTheWorldSaysItIs) {
  fill(block, 3, 1, ' ', zp::WHITE);
  zp::Object* p_o = showing(block, zp::Vector(5, 10), 2);
  p_o->setVelocity(zp::Vector(1, 0.25f));
  zp::WorldManager& world = zp::WorldManager::getInstance();
  zp::DisplayManager& display = zp::DisplayManager::getInstance();

  for (int pass = 1; pass <= 30; pass++) {
    SCOPED_TRACE(pass);
    // From pass 20 on the view has scrolled 10 cells right and 2 down.
    if (pass == 20) world.setView(zp::Box(zp::Vector(10, 2), 80, 24));
    clearWindow(sf::Color::Black);
    world.update();
    world.draw();
    const sf::Image image = capture();
    ASSERT_EQ(display.presentFrame(), 0);

    const zp::Vector position = p_o->getPosition();
    ASSERT_EQ(position, zp::Vector(5.0f + pass, 10.0f + 0.25f * pass));
    const zp::Vector in_view = zp::worldToView(position);
    // The rows around the object, and on the last pass the whole window.
    const int row = static_cast<int>(in_view.getY());
    const sf::IntRect area = pass < 30 ? sf::IntRect(0, 32 * (row - 2), 1024, 32 * 5) : whole();
    // The 3-cell frame is centred on the position.
    const sf::IntRect expected = cellsBackground(in_view.getX() - 1, in_view.getY(), 3, 1);
    EXPECT_EQ(pixelBounds(image, area, isRed), expected);
    EXPECT_EQ(countPixels(image, area, sf::Color::Red), expected.width * expected.height);
  }
}

TEST_F(WorldWindowTest, HigherAltitudesAreDrawnOverLowerOnes) {
  // The same glyph twice in one cell: where they overlap only the later one's
  // colour shows.
  fill(letter, 1, 1, 'M', zp::GREEN);
  fill(blue_letter, 1, 1, 'M', zp::BLUE);
  zp::Object* p_green = showing(letter, zp::Vector(30, 5), 1);
  zp::Object* p_blue = showing(blue_letter, zp::Vector(30, 5), 3);
  zp::WorldManager& world = zp::WorldManager::getInstance();
  const sf::IntRect cell = zp_test::cellArea(30, 5);

  clearWindow(sf::Color::Black);
  world.draw();
  sf::Image image = capture();
  EXPECT_EQ(countPixels(image, cell, sf::Color::Green), 0);
  EXPECT_GT(countPixels(image, cell, sf::Color::Blue), 0);

  ASSERT_EQ(p_green->setAltitude(4), 0);
  clearWindow(sf::Color::Black);
  world.draw();
  image = capture();
  EXPECT_GT(countPixels(image, cell, sf::Color::Green), 0);
  EXPECT_EQ(countPixels(image, cell, sf::Color::Blue), 0);

  // Invisible objects and objects outside the view are not drawn, though the
  // window would have room for them: the view is half the window wide.
  ASSERT_EQ(p_green->setVisible(false), 0);
  ASSERT_EQ(p_blue->setVisible(false), 0);
  fill(block, 1, 1, ' ', zp::WHITE);
  world.setView(zp::Box(zp::Vector(0, 0), 40, 24));
  zp::Object* p_outside = showing(block, zp::Vector(50, 5), 2);
  clearWindow(sf::Color::Black);
  world.draw();
  EXPECT_EQ(pixelBounds(capture(), whole(), isRed).width, 0);
  // The same object drawn once it is inside.
  p_outside->setPosition(zp::Vector(39, 5));
  world.draw();
  EXPECT_EQ(pixelBounds(capture(), whole(), isRed), cellsBackground(39, 5, 1, 1));
}
