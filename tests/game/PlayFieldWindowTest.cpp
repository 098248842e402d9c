/*
 * These tests draw the play field's objects into a real window and compare the pixels with plain
 * white text drawn at the cells where each text belongs. The world and its view are set to 80 by
 * 24 cells, so a world position is a screen cell. drawing clears to black, runs one drawing and
 * captures it. same compares two captures byte for byte. The HUD test instead counts pixels of one
 * colour in a range of cells.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <zephel/graphics/DisplayManager.h>
#include <zephel/resources/ResourceManager.h>
#include <zephel/world/WorldManager.h>
#include "EventNewOrder.h"
#include "GameOver.h"
#include "HUD.h"
#include "Item.h"
#include "ItemBin.h"
#include "OrderBag.h"
#include "OrderSheet.h"
#include "WindowFixture.h"

// The play field's texts, drawn into a real window. No sprites are loaded, so
// only the texts show; each is compared with the plain text drawn where it belongs.
class PlayFieldWindowTest : public zp_test::WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    ASSERT_EQ(zp::ResourceManager::getInstance().startUp(), 0);
    zp::WorldManager& world_manager = zp::WorldManager::getInstance();
    ASSERT_EQ(world_manager.startUp(), 0);
    // With the world and view both 80 by 24 cells starting at 0, world positions map directly to
    // screen cells.
    world_manager.setBoundary(zp::Box(zp::Vector(0, 0), 80, 24));
    world_manager.setView(zp::Box(zp::Vector(0, 0), 80, 24));
  }
  void TearDown() override {
    zp::WorldManager::getInstance().shutDown();
    zp::ResourceManager::getInstance().shutDown();
    WindowFixture::TearDown();
  }
  // What a drawing leaves in the back buffer, from black.
  sf::Image drawing(const std::function<void()>& draw) const {
    // Clearing to black first means two captures match only if they drew the same thing.
    clearWindow(sf::Color::Black);
    draw();
    return capture();
  }
  static bool same(const sf::Image& a, const sf::Image& b) {
    // Sizes are compared first so memcmp reads the same length from both; each pixel is 4 bytes.
    return a.getSize() == b.getSize() &&
           std::memcmp(a.getPixelsPtr(), b.getPixelsPtr(), a.getSize().x * a.getSize().y * 4) == 0;
  }
  void text(float x, float y, const std::string& s, zp::Alignment alignment = zp::ALIGN_LEFT) const {
    zp::DisplayManager::getInstance().drawText(zp::Vector(x, y), s, alignment, zp::WHITE);
  }
};

TEST_F(PlayFieldWindowTest, TheBagListsItsContentsAroundItsCentre) {
  OrderBag* p_bag = new OrderBag;
  // With the bag at (40, 7), its title is centred on row 4 and its three slots sit on rows 6 to 8,
  // starting five columns to the left. An empty slot shows as "_____".
  p_bag->setPosition(zp::Vector(40, 7));
  p_bag->drop(CARROT);
  sf::Image bag = drawing([&] { p_bag->draw(); });
  sf::Image expected = drawing([&] {
    text(40, 4, "- BAG -", zp::ALIGN_CENTER);
    text(35, 6, "- Carrots");
    text(35, 7, "- _____");
    text(35, 8, "- _____");
  });
  EXPECT_TRUE(same(bag, expected));
}

TEST_F(PlayFieldWindowTest, TheSheetShowsNothingBeforeTheFirstOrderThenTheOrder) {
  OrderSheet* p_sheet = new OrderSheet;
  p_sheet->setPosition(zp::Vector(13, 7));
  // With no order yet, the sheet returns -1 and leaves the window black.
  sf::Image before = drawing([&] { EXPECT_EQ(p_sheet->draw(), -1); });
  EXPECT_TRUE(same(before, drawing([] {})));

  const Item order[3] = {BREAD, FISH, MILK};
  EventNewOrder announcement;
  announcement.setItems(order);
  p_sheet->eventHandler(&announcement);
  sf::Image sheet = drawing([&] { p_sheet->draw(); });
  sf::Image expected = drawing([&] {
    text(13, 4, "- ORDER -", zp::ALIGN_CENTER);
    text(8, 6, "- Bread");
    text(8, 7, "- Fish");
    text(8, 8, "- Milk");
  });
  EXPECT_TRUE(same(sheet, expected));
}

TEST_F(PlayFieldWindowTest, ABinPrintsItsNameCentredOnItself) {
  ItemBin* p_bin = new ItemBin(CARROT);
  // "Carrots" is 7 characters, so centred on 58.5 it starts at 58.5 - 3 = 55.5.
  p_bin->setPosition(zp::Vector(58.5f, 15.5f));
  EXPECT_TRUE(same(drawing([&] { p_bin->draw(); }), drawing([&] { text(55.5f, 15.5f, "Carrots"); })));
}

TEST_F(PlayFieldWindowTest, TheGameOverScreenShowsTheScoreFiveRowsBelowTheCentre) {
  GameOver* p_game_over = new GameOver;
  p_game_over->setScore(12);
  // The centre of 80 by 24 is (40, 12); five rows below is row 17. "SCORE: 12" is 9 characters, so
  // it starts at 40 - 4 = 36.
  EXPECT_TRUE(same(drawing([&] { p_game_over->draw(); }), drawing([&] { text(36, 17, "SCORE: 12"); })));
}

TEST_F(PlayFieldWindowTest, TheHUDColoursItsValuesAndKeepsItsPlaces) {
  HUD* p_hud = new HUD;
  p_hud->setFails(1);
  p_hud->setScore(12);
  p_hud->setTimeLeft(4.8f);
  sf::Image hud = drawing([&] { p_hud->draw(); });
  // Columns x0 to x1 inclusive and one row are converted to a pixel rectangle at 12.8 by 32 pixels
  // per cell; 80 by 24 cells is a 1024 by 768 window.
  auto cells = [&](int x0, int x1, int row, sf::Color color) {
    return zp_test::countPixels(
        hud, sf::IntRect(static_cast<int>(x0 * 12.8f), row * 32, static_cast<int>((x1 - x0 + 1) * 12.8f), 32), color);
  };
  // Fails: only the value "1/3" is yellow; the label, bars and frames are white.
  EXPECT_GT(cells(12, 14, 1, sf::Color::Yellow), 0);
  EXPECT_EQ(cells(3, 11, 1, sf::Color::Yellow), 0);
  EXPECT_GT(cells(3, 11, 1, sf::Color::White), 0);
  EXPECT_GT(cells(3, 16, 0, sf::Color::White), 0);
  EXPECT_EQ(cells(3, 16, 0, sf::Color::Yellow), 0);
  // Score: "| SCORE: 12 |", 13 characters centred on column 40.
  EXPECT_GT(cells(34, 34, 1, sf::Color::White), 0);
  EXPECT_GT(cells(46, 46, 1, sf::Color::White), 0);
  // Columns 33 and 47, one either side of 34 to 46, stay dark.
  EXPECT_EQ(cells(33, 33, 1, sf::Color::White), 0);
  EXPECT_EQ(cells(47, 47, 1, sf::Color::White), 0);
  // Time: all red below five seconds with most of the second gone, ending at column 76.
  EXPECT_GT(cells(57, 76, 1, sf::Color::Red), 0);
  EXPECT_GT(cells(76, 76, 0, sf::Color::Red), 0);
  EXPECT_EQ(cells(57, 76, 0, sf::Color::White), 0);
  // A glyph may reach a little into the next cell, never two cells on.
  EXPECT_EQ(cells(78, 79, 0, sf::Color::Red) + cells(78, 79, 1, sf::Color::Red), 0);

  // At 4.5 seconds the time is drawn yellow instead of red, and with no fails the fails value
  // turns green.
  p_hud->setTimeLeft(4.5f);
  p_hud->setFails(0);
  hud = drawing([&] { p_hud->draw(); });
  EXPECT_EQ(cells(57, 76, 1, sf::Color::Red), 0);
  EXPECT_GT(cells(57, 76, 1, sf::Color::Yellow), 0);
  EXPECT_GT(cells(12, 14, 1, sf::Color::Green), 0);
}
