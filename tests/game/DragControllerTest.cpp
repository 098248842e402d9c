/*
 * Tests the game's drag controller through a subclass whose left button the test sets directly.
 * Pointer moves go through the input manager, and button changes take effect on explicit steps.
 * The fixture places an apple bin, a cheese bin and an order bag at fixed cells, so the pointer
 * position decides what the hand hovers. Sounds are stopped just before each action, so a playing
 * sound can only come from that action.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <zephel/events/EventMouse.h>
#include <zephel/input/InputManager.h>
#include <zephel/resources/ResourceManager.h>
#include <zephel/world/WorldManager.h>
#include "DragController.h"
#include "GameFixture.h"
#include "Item.h"
#include "ItemBin.h"
#include "OrderBag.h"

namespace {

// A controller whose left button the test holds.
class HandController : public DragController {
 public:
  bool button = false;

 protected:
  // Replaces the real mouse button, so a press or release happens exactly at the step that
  // button() runs.
  bool leftButtonDown() const override { return button; }
};

// Sends the event through the input manager, as the game would, so the controller sees it the same
// way. Positions are in cells, not pixels.
int moveMouse(zp::Vector cell, int action = zp::Mouse::MOVED) {
  zp::EventMouse mouse;
  mouse.setMouseAction(action);
  mouse.setMousePosition(cell);
  return zp::InputManager::getInstance().onEvent(&mouse);
}

const zp::Vector APPLE_BIN(21.5f, 15.5f);
const zp::Vector CHEESE_BIN(12.5f, 20.5f);
const zp::Vector BAG(40, 7);
// A cell clear of both bins and the bag, so a press or release there hits no target.
const zp::Vector GROUND(70, 5);

}  // namespace

class DragControllerTest : public zp_test::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    new ItemBin(APPLE);
    firstOfType("ItemBin")->setPosition(APPLE_BIN);
    (new ItemBin(CHEESE))->setPosition(CHEESE_BIN);
    p_bag = new OrderBag;
    p_bag->setPosition(BAG);
    p_hand = new HandController;
  }
  // Sets the button and runs the controller's check once.
  void button(bool down) {
    p_hand->button = down;
    // The controller acts only when the button differs from its value at the previous step, as
    // OnlyAChangeOfTheButtonBetweenStepsCounts checks.
    p_hand->step();
  }
  std::string cursor() const { return p_hand->getAnimation().getName(); }

  OrderBag* p_bag = nullptr;
  HandController* p_hand = nullptr;
};

TEST_F(DragControllerTest, StartsInTheMiddleWithTheDefaultCursor) {
  EXPECT_EQ(p_hand->getPosition(), zp::Vector(40, 12));
  EXPECT_EQ(cursor(), "cursor-default");
  EXPECT_EQ(p_hand->getSolidness(), zp::SOFT);
  EXPECT_EQ(p_hand->getAltitude(), 4);
}

TEST_F(DragControllerTest, PicksAnItemUpOverABinOnly) {
  moveMouse(GROUND);
  button(true);
  // The first press over ground is released and then pressed again after the sounds stop, so the
  // final press is fresh and the check that nothing played is meaningful.
  button(false);
  stopSounds();
  button(true);
  EXPECT_EQ(p_hand->getCarried(), NO_ITEM);
  EXPECT_FALSE(soundPlaying("pickup"));

  button(false);
  moveMouse(APPLE_BIN);
  EXPECT_EQ(cursor(), "cursor-hover");
  stopSounds();
  button(true);
  EXPECT_EQ(p_hand->getCarried(), APPLE);
  EXPECT_EQ(cursor(), "item-apple");
  EXPECT_TRUE(soundPlaying("pickup"));
}

TEST_F(DragControllerTest, DropsIntoTheBagAndLosesWhatABinRefuses) {
  moveMouse(APPLE_BIN);
  button(true);
  moveMouse(BAG);
  stopSounds();
  button(false);
  EXPECT_EQ(p_hand->getCarried(), NO_ITEM);
  EXPECT_EQ(p_bag->getCount(), 1);
  EXPECT_EQ(p_bag->getContent(0), APPLE);
  EXPECT_EQ(cursor(), "cursor-hover");
  EXPECT_TRUE(soundPlaying("drop-bag"));
  EXPECT_FALSE(soundPlaying("drop-empty"));

  moveMouse(APPLE_BIN);
  button(true);
  // The cheese bin refuses an apple, so the item is lost: the bag keeps its count of one and
  // drop-empty plays.
  moveMouse(CHEESE_BIN);
  stopSounds();
  button(false);
  EXPECT_EQ(p_hand->getCarried(), NO_ITEM);
  EXPECT_EQ(p_bag->getCount(), 1);
  EXPECT_TRUE(soundPlaying("drop-empty"));

  moveMouse(GROUND);
  button(true);
  stopSounds();
  button(false);
  EXPECT_TRUE(soundPlaying("drop-empty"));
  EXPECT_FALSE(soundPlaying("drop-bag"));
}

TEST_F(DragControllerTest, OnlyAChangeOfTheButtonBetweenStepsCounts) {
  moveMouse(APPLE_BIN);
  button(true);
  ASSERT_EQ(p_hand->getCarried(), APPLE);
  moveMouse(BAG);
  button(true);
  button(true);
  EXPECT_EQ(p_hand->getCarried(), APPLE);
  EXPECT_EQ(p_bag->getCount(), 0);
  button(false);
  button(false);
  EXPECT_EQ(p_bag->getCount(), 1);
}

TEST_F(DragControllerTest, TheCursorChangesAtTheMovement) {
  moveMouse(APPLE_BIN);
  EXPECT_EQ(p_hand->getHovered(), dynamic_cast<DragTarget*>(firstOfType("ItemBin")));
  EXPECT_EQ(cursor(), "cursor-hover");
  moveMouse(GROUND);
  EXPECT_EQ(p_hand->getHovered(), nullptr);
  EXPECT_EQ(cursor(), "cursor-default");
  EXPECT_EQ(p_hand->getPosition(), GROUND);
}

TEST_F(DragControllerTest, IgnoresClicksAndHeldButtons) {
  zp::EventMouse click;
  click.setMouseAction(zp::Mouse::CLICKED);
  click.setMousePosition(APPLE_BIN);
  EXPECT_EQ(p_hand->eventHandler(&click), 0);
  click.setMouseAction(zp::Mouse::PRESSED);
  EXPECT_EQ(p_hand->eventHandler(&click), 0);
  EXPECT_EQ(p_hand->getHovered(), nullptr);
  EXPECT_EQ(p_hand->getPosition(), zp::Vector(40, 12));
}

TEST_F(DragControllerTest, LeavesWhenTheGameIsLost) {
  zp::Event game_over;
  game_over.setType("GameOver");
  zp::WorldManager::getInstance().onEvent(&game_over);
  // The world update removes the objects marked for deletion, and the bins stay.
  step();
  EXPECT_EQ(countOfType("DragController"), 0);
  EXPECT_EQ(countOfType("ItemBin"), 2);
}

TEST_F(DragControllerTest, AHeadlessGameNeedsNoMouse) {
  // Asking the X server for the button without a display would abort.
  unsetenv("DISPLAY");
  // The plain controller reads the real button state, so it must keep stepping without a display
  // and never pick anything up.
  DragController* p_controller = new DragController;
  step(3);
  EXPECT_EQ(p_controller->getCarried(), NO_ITEM);
}

TEST_F(DragControllerTest, WithoutSoundsItStillCarries) {
  zp::ResourceManager& resource_manager = zp::ResourceManager::getInstance();
  // Restarting the resource manager drops every loaded sound. The drag still works, and each
  // missing sound is logged as a warning instead.
  resource_manager.shutDown();
  resource_manager.startUp();
  moveMouse(APPLE_BIN);
  button(true);
  moveMouse(BAG);
  button(false);
  EXPECT_EQ(p_bag->getContent(0), APPLE);
  EXPECT_TRUE(logged("RM::getSound(): Warning! Sound 'pickup' not found."));
  EXPECT_TRUE(logged("RM::getSound(): Warning! Sound 'drop-bag' not found."));
}
