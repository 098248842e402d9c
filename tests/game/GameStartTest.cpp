/*
 * Drives the start and game-over screens through the fixture's key presses and steps, and counts
 * play-field objects in the world to see what each screen builds and clears. A new GameStart is
 * made before each test. P on it builds one play field and makes it inactive. A GameOver clears
 * the field and, 300 steps after it is created, makes the start screen active again with its
 * music. GameOverTest reuses this fixture, so both suites count the same way.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <zephel/core/GameManager.h>
#include <zephel/core/ObjectListIterator.h>
#include <zephel/events/EventKeyboard.h>
#include <zephel/resources/ResourceManager.h>
#include <zephel/world/WorldManager.h>
#include "GameFixture.h"
#include "GameOver.h"
#include "GameStart.h"
#include "HUD.h"
#include "Item.h"
#include "ItemBin.h"
#include "OrderBag.h"
#include "OrderSheet.h"

class GameStartTest : public zp_test::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    p_start = new GameStart;
  }
  // How many objects of each type of the play field there are.
  std::vector<int> playField() const {
    std::vector<int> counts;
    for (const char* type : {"DragController", "ItemBin", "OrderBag", "OrderSheet", "OrderManager"})
      counts.push_back(countOfType(type));
    // The HUD keeps the type every object starts with.
    int huds = 0;
    zp::ObjectList all = zp::WorldManager::getInstance().getAllObjects(true);
    zp::ObjectListIterator li(&all);
    for (li.first(); !li.isDone(); li.next())
      if (dynamic_cast<HUD*>(li.currentObject()) != nullptr) huds++;
    counts.push_back(huds);
    return counts;
  }
  GameStart* p_start = nullptr;
};

TEST_F(GameStartTest, WaitsInTheMiddleWithItsMusic) {
  EXPECT_EQ(p_start->getType(), "GameStart");
  EXPECT_EQ(p_start->getPosition(), zp::Vector(40, 12));
  EXPECT_EQ(p_start->getAnimation().getName(), "game-start");
  EXPECT_TRUE(musicPlaying("main-music"));
  EXPECT_EQ(playField(), (std::vector<int>{0, 0, 0, 0, 0, 0}));
}

TEST_F(GameStartTest, PBuildsOnePlayFieldAndPausesTheMusic) {
  pressKey(zp::Keyboard::P);
  // Seven bins, one per item, and one of each other play-field object.
  EXPECT_EQ(playField(), (std::vector<int>{1, 7, 1, 1, 1, 1}));
  EXPECT_FALSE(p_start->isActive());
  EXPECT_FALSE(musicPlaying("main-music"));

  // Indexed by item value, so each bin is matched through getItem() whatever order the world lists
  // the bins in.
  const zp::Vector expected[ITEM_COUNT] = {{21.5f, 15.5f}, {40, 15.5f}, {58.5f, 15.5f}, {12.5f, 20.5f},
                                           {31, 20.5f},    {49, 20.5f}, {67.5f, 20.5f}};
  zp::ObjectList bins = objectsOfType("ItemBin");
  zp::ObjectListIterator li(&bins);
  for (li.first(); !li.isDone(); li.next()) {
    auto* p_bin = dynamic_cast<ItemBin*>(li.currentObject());
    ASSERT_NE(p_bin, nullptr);
    EXPECT_EQ(p_bin->getPosition(), expected[p_bin->getItem()]) << p_bin->getItem();
  }
  EXPECT_EQ(firstOfType("OrderBag")->getPosition(), zp::Vector(40, 7));
  EXPECT_EQ(firstOfType("OrderSheet")->getPosition(), zp::Vector(13, 7));
  // The first order is there for the first frame drawn.
  EXPECT_EQ(firstOfType("OrderSheet")->draw(), 0);
}

// From the first P on, the start screen is inactive. A second P, a Q, and a P after a step leave
// exactly one field, and the game manager is not set to game over.
TEST_F(GameStartTest, KeysDoNothingDuringPlay) {
  pressKey(zp::Keyboard::P);
  pressKey(zp::Keyboard::P);
  pressKey(zp::Keyboard::Q);
  step();
  pressKey(zp::Keyboard::P);
  EXPECT_EQ(playField(), (std::vector<int>{1, 7, 1, 1, 1, 1}));
  EXPECT_FALSE(zp::GameManager::getInstance().getGameOver());
}

TEST_F(GameStartTest, QEndsTheProgramAndOtherKeysAreSwallowed) {
  zp::EventKeyboard key;
  key.setKey(zp::Keyboard::X);
  // Any keyboard event is reported as handled with 1, even one that does nothing. A non-keyboard
  // event returns 0.
  EXPECT_EQ(p_start->eventHandler(&key), 1);
  zp::Event other;
  other.setType("zp-view");
  EXPECT_EQ(p_start->eventHandler(&other), 0);
  EXPECT_FALSE(zp::GameManager::getInstance().getGameOver());
  EXPECT_EQ(playField(), (std::vector<int>{0, 0, 0, 0, 0, 0}));

  key.setKey(zp::Keyboard::Q);
  // Q ends the program on a key-release event too.
  key.setKeyboardAction(zp::Keyboard::KEY_RELEASED);
  EXPECT_EQ(p_start->eventHandler(&key), 1);
  EXPECT_TRUE(zp::GameManager::getInstance().getGameOver());
}

TEST_F(GameStartTest, AMissingPictureOrMusicLeavesTheKeysWorking) {
  // The first start screen is deleted and a step is run, so only the new one is in the world when
  // P is pressed.
  zp::WorldManager::getInstance().markForDelete(p_start);
  step();
  zp::ResourceManager& resource_manager = zp::ResourceManager::getInstance();
  resource_manager.shutDown();
  resource_manager.startUp();
  p_start = new GameStart;
  // The rebuilt start screen cannot find its sprite or music. It logs both warnings, keeps a null
  // music, and P still builds the field.
  EXPECT_TRUE(logged("Object::setSprite(): Warning! Sprite 'game-start' not found"));
  EXPECT_TRUE(logged("RM::getMusic(): Warning! Music 'main-music' not found."));
  EXPECT_EQ(p_start->getMusic(), nullptr);
  pressKey(zp::Keyboard::P);
  EXPECT_EQ(countOfType("OrderManager"), 1);
}

class GameOverTest : public GameStartTest {};

TEST_F(GameOverTest, ClearsThePlayFieldAndReturnsToTheStartAfter300Steps) {
  pressKey(zp::Keyboard::P);
  step(5);
  auto* p_game_over = new GameOver;
  p_game_over->setScore(12);
  EXPECT_EQ(p_game_over->getAnimation().getName(), "game-over");
  EXPECT_EQ(p_game_over->getPosition(), zp::Vector(40, 12));
  // One step lets the GameOver clear the play field.
  step();
  EXPECT_EQ(playField(), (std::vector<int>{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(countOfType("GameStart"), 1);
  EXPECT_FALSE(p_start->isActive());

  // This P is ignored because the start screen is still inactive.
  pressKey(zp::Keyboard::P);
  // Creation, one step, these 298 and the next step make 300. The screen is still there after 299
  // steps and gone after 300.
  step(298);
  EXPECT_EQ(countOfType("GameOver"), 1);
  EXPECT_EQ(playField(), (std::vector<int>{0, 0, 0, 0, 0, 0}));
  step();
  EXPECT_EQ(countOfType("GameOver"), 0);
  EXPECT_TRUE(p_start->isActive());
  EXPECT_TRUE(musicPlaying("main-music"));

  pressKey(zp::Keyboard::P);
  EXPECT_EQ(playField(), (std::vector<int>{1, 7, 1, 1, 1, 1}));
}

// Each game is lost through three bags of apples, ten steps apart. After 300 steps the start
// screen is active again. At the end it is the only object left in the world.
TEST_F(GameOverTest, AWholeGameCanBeLostAndStartedAgain) {
  for (int game = 0; game < 2; game++) {
    pressKey(zp::Keyboard::P);
    auto* p_bag = dynamic_cast<OrderBag*>(firstOfType("OrderBag"));
    ASSERT_NE(p_bag, nullptr);
    for (int fail = 0; fail < 3; fail++) {
      step(10);
      // Three apples never make up an order, so each bag counts as one fail.
      for (Item item : {APPLE, APPLE, APPLE}) p_bag->drop(item);
    }
    EXPECT_EQ(countLogged("You lost!"), game + 1);
    step(300);
    ASSERT_TRUE(p_start->isActive());
  }
  EXPECT_EQ(countOfType("GameOver"), 0);
  EXPECT_EQ(zp::WorldManager::getInstance().getAllObjects(true).getCount(), 1);
}
