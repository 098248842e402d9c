// View objects drawn into a real window: each is compared, pixel for pixel,
// with the same characters drawn one by one at the cells where they belong.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <zephel/graphics/DisplayManager.h>
#include <zephel/graphics/ViewObject.h>
#include <zephel/world/Box.h>
#include <zephel/world/WorldManager.h>
#include "WindowFixture.h"

namespace {

using zp_test::countPixels;

// A character at a view cell.
struct Cell {
  int x;
  int y;
  char ch;
};

// The cells of a string laid out from x along row y.
std::vector<Cell> row(int x, int y, const std::string& text) {
  std::vector<Cell> cells;
  for (size_t i = 0; i < text.size(); i++) cells.push_back({x + static_cast<int>(i), y, text[i]});
  return cells;
}

std::vector<Cell> operator+(std::vector<Cell> a, const std::vector<Cell>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class ViewObjectWindowTest : public zp_test::WindowFixture {
 protected:
  void SetUp() override {
    zp_test::WindowFixture::SetUp();
    if (HasFatalFailure()) return;
    zp::WorldManager& world = zp::WorldManager::getInstance();
    ASSERT_EQ(world.startUp(), 0);
    world.setBoundary(zp::Box(zp::Vector(0, 0), 80, 24));
    world.setView(zp::Box(zp::Vector(0, 0), 80, 24));
  }

  void TearDown() override {
    zp::WorldManager& world = zp::WorldManager::getInstance();
    if (world.isStarted()) world.shutDown();
    zp_test::WindowFixture::TearDown();
  }

  sf::IntRect whole() const { return sf::IntRect(0, 0, 1024, 768); }

  // What the view object draws.
  sf::Image drawn(zp::ViewObject* p_v) {
    clearWindow(sf::Color::Black);
    EXPECT_EQ(p_v->draw(), 0);
    return capture();
  }

  // The characters drawn one by one, in this order, at view cells.
  sf::Image expected(const std::vector<Cell>& cells, zp::Color color) {
    const zp::Vector corner = zp::WorldManager::getInstance().getView().getCorner();
    clearWindow(sf::Color::Black);
    for (const Cell& c : cells)
      zp::DisplayManager::getInstance().drawCharacter(
          zp::Vector(static_cast<float>(c.x), static_cast<float>(c.y)) + corner, c.ch, color);
    const sf::Image image = capture();
    EXPECT_NE(zp_test::pixelBounds(image, whole(), [](sf::Color c) { return c != sf::Color::Black; }).width, 0)
        << "the reference drew nothing";
    return image;
  }

  // Counts differing pixels, so a failure says how far off it is.
  int differences(const sf::Image& a, const sf::Image& b) {
    int count = 0;
    for (unsigned int y = 0; y < a.getSize().y; y++)
      for (unsigned int x = 0; x < a.getSize().x; x++)
        if (a.getPixel(x, y) != b.getPixel(x, y)) count++;
    return count;
  }
};

// "Score" with 7 at the top centre (40, 1): " Score 7 " on x 36..44, dashes
// above and below, bars one cell outside at 35 and 45.
TEST_F(ViewObjectWindowTest, TextValueAndBorderLandOnTheirCells) {
  auto* p_v = new zp::ViewObject();
  p_v->setViewString("Score");
  p_v->setValue(7);
  p_v->setColor(zp::YELLOW);
  const sf::Image image = drawn(p_v);

  const std::vector<Cell> cells = row(36, 1, " Score 7 ") + row(36, 0, "---------") + row(36, 2, "---------") +
                                  std::vector<Cell>{{35, 1, '|'}, {45, 1, '|'}};
  EXPECT_EQ(differences(image, expected(cells, zp::YELLOW)), 0);
  EXPECT_GT(countPixels(image, whole(), sf::Color::Yellow), 0);
  EXPECT_EQ(countPixels(image, whole(), sf::Color::White), 0);
}

TEST_F(ViewObjectWindowTest, WithoutBorderOrValueOnlyTheLabelIsDrawn) {
  struct Case {
    bool draw_value;
    std::vector<Cell> cells;
  };
  const Case cases[] = {
      // "Fails" centred on 40 of row 23 starts at 38; with its value, "Fails -2" at 36.
      {false, row(38, 23, "Fails")},
      {true, row(36, 23, "Fails -2")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.draw_value);
    auto* p_v = new zp::ViewObject();
    p_v->setViewString("Fails");
    p_v->setValue(-2);
    p_v->setBorder(false);
    p_v->setDrawValue(c.draw_value);
    p_v->setLocation(zp::BOTTOM_CENTER);
    EXPECT_EQ(differences(drawn(p_v), expected(c.cells, zp::WHITE)), 0);
  }
}

TEST_F(ViewObjectWindowTest, ABorderWithoutValueFramesTheLabelOnly) {
  auto* p_v = new zp::ViewObject();
  p_v->setViewString("Go");
  p_v->setDrawValue(false);
  p_v->setLocation(zp::CENTER_LEFT);  // (13.33, 12): the text " Go " starts at 11.33
  const float x = 80.0f / 6 - 2;
  clearWindow(sf::Color::Black);
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  display.drawText(zp::Vector(x, 12), " Go ", zp::ALIGN_LEFT, zp::WHITE);
  display.drawText(zp::Vector(x, 11), "----", zp::ALIGN_LEFT, zp::WHITE);
  display.drawText(zp::Vector(x, 13), "----", zp::ALIGN_LEFT, zp::WHITE);
  display.drawCharacter(zp::Vector(x - 1, 12), '|', zp::WHITE);
  display.drawCharacter(zp::Vector(x + 4, 12), '|', zp::WHITE);
  const sf::Image reference = capture();
  EXPECT_EQ(differences(drawn(p_v), reference), 0);
}

// Placed in view cells, a view object stays put on screen when the view moves.
TEST_F(ViewObjectWindowTest, AMovedViewDoesNotMoveItOnScreen) {
  auto* p_v = new zp::ViewObject();
  p_v->setViewString("Hi");
  p_v->setBorder(false);
  p_v->setDrawValue(false);
  const sf::Image before = drawn(p_v);
  zp::WorldManager::getInstance().setView(zp::Box(zp::Vector(12, 5), 80, 24));
  const sf::Image after = drawn(p_v);
  EXPECT_EQ(differences(before, after), 0);
  EXPECT_EQ(differences(after, expected(row(39, 0, "Hi"), zp::WHITE)), 0);
}

}  // namespace
