/*
 * These tests cover the order manager with a HUD and, in some tests, a bag and an order sheet.
 * reportBag sends the result the bag would send. The fixture's step drives the game loop, and the
 * log, the sounds playing and the objects left in the world are then inspected. Each test starts
 * with rand seeded to 7 and a new HUD. The tests check scoring, the time allowed, which shrinks
 * with the score, the count of fails, the game over screen and the clock's ticks.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <zephel/core/GameManager.h>
#include <zephel/core/ObjectList.h>
#include <zephel/core/ObjectListIterator.h>
#include <zephel/events/EventStep.h>
#include <zephel/resources/ResourceManager.h>
#include <zephel/world/WorldManager.h>
#include "EventOrderDone.h"
#include "GameFixture.h"
#include "GameOver.h"
#include "HUD.h"
#include "Item.h"
#include "OrderBag.h"
#include "OrderManager.h"
#include "OrderSheet.h"
#include "WorldFixture.h"

namespace {

// Broadcasts a judged bag to every interested object: 0 means correct and -1 means wrong.
void reportBag(int result) {
  EventOrderDone done;
  done.setResult(result);
  zp::WorldManager::getInstance().onEvent(&done);
}

// Copies the three items so that orders are compared by value rather than by the pointer getOrder
// returns.
std::vector<Item> itemsOf(const Item* p_order) { return {p_order[0], p_order[1], p_order[2]}; }

}  // namespace

class OrderManagerTest : public zp_test::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    // A fixed seed makes the orders drawn in each test repeat from run to run.
    std::srand(7);
    p_hud = new HUD;
  }
  HUD* p_hud = nullptr;
};

TEST_F(OrderManagerTest, OrdersAreThreeDifferentItemsRepeatableFromTheSeed) {
  auto draw_orders = [](unsigned seed) {
    std::srand(seed);
    // This manager runs with no HUD; only the orders it draws matter here.
    OrderManager* p_manager = new OrderManager(nullptr);
    std::vector<std::vector<Item>> orders;
    for (int i = 0; i < 200; i++) {
      p_manager->newOrder();
      orders.push_back(itemsOf(p_manager->getOrder()));
    }
    // The manager is removed from the world before the next draw, so each draw starts with none
    // left.
    zp::WorldManager::getInstance().markForDelete(p_manager);
    zp::WorldManager::getInstance().update();
    return orders;
  };
  std::vector<std::vector<Item>> first = draw_orders(1234);
  for (const std::vector<Item>& order : first) {
    // A set of size 3 means no item repeats within an order.
    EXPECT_EQ(std::set<Item>(order.begin(), order.end()).size(), 3u);
    for (Item item : order) EXPECT_TRUE(item >= APPLE && item <= MILK);
  }
  // The same seed gives the same 200 orders, and another seed gives different ones.
  EXPECT_EQ(draw_orders(1234), first);
  EXPECT_NE(draw_orders(4321), first);
}

TEST_F(OrderManagerTest, TheBagAndTheSheetHearEveryNewOrder) {
  OrderBag* p_bag = new OrderBag;
  OrderSheet* p_sheet = new OrderSheet;
  // Before any order exists, the sheet draws nothing and returns -1.
  EXPECT_EQ(p_sheet->draw(), -1);
  OrderManager* p_manager = new OrderManager(p_hud);
  ASSERT_NE(p_manager->getOrder(), nullptr);
  // Constructing the manager announces its first order at once, and the bag and sheet both keep
  // that same pointer.
  EXPECT_EQ(p_bag->getOrder(), p_manager->getOrder());
  EXPECT_EQ(p_sheet->getOrder(), p_manager->getOrder());
  EXPECT_EQ(p_sheet->draw(), 0);
  p_bag->drop(APPLE);
  // Any reported result makes the manager announce a new order, which empties the bag holding the
  // APPLE.
  reportBag(0);
  EXPECT_EQ(p_bag->getOrder(), p_manager->getOrder());
  EXPECT_EQ(p_sheet->getOrder(), p_manager->getOrder());
  EXPECT_EQ(p_bag->getCount(), 0);
}

TEST_F(OrderManagerTest, ACorrectBagScoresAndTheTimeShrinksWithTheScore) {
  OrderManager* p_manager = new OrderManager(p_hud);
  EXPECT_EQ(p_hud->getTimeLeft(), 20.0f);
  for (int score = 1; score <= 104; score++) {
    // Sounds are stopped first so that soundPlaying sees only the sound from this report.
    stopSounds();
    const Item* p_before = p_manager->getOrder();
    reportBag(0);
    ASSERT_EQ(p_manager->getScore(), score);
    EXPECT_EQ(p_hud->getScore(), score);
    // The time allowed is 20 minus score/5 in integer division. Score 4 gives 20, score 5 gives
    // 19, and score 104 gives 20 - 20 = 0.
    EXPECT_EQ(p_manager->getTimeLeft(), 20.0f - static_cast<float>(score / 5)) << score;
    EXPECT_EQ(p_hud->getTimeLeft(), p_manager->getTimeLeft());
    EXPECT_NE(p_manager->getOrder(), p_before);
    EXPECT_TRUE(soundPlaying("order-success"));
    EXPECT_FALSE(soundPlaying("order-fail"));
  }
  EXPECT_EQ(p_manager->getFails(), 0);
  // Each score logs its own line, so "New score: 5" appears once.
  EXPECT_EQ(countLogged("Order filled correctly... +1 point! New score: 5"), 1);
  EXPECT_EQ(messages().back(), "Order filled correctly... +1 point! New score: 104");
}

TEST_F(OrderManagerTest, AWrongBagCostsAPointButNeverBelowZero) {
  OrderManager* p_manager = new OrderManager(p_hud);
  reportBag(0);
  reportBag(0);
  stopSounds();
  reportBag(-1);
  // Two correct bags give a score of 2, and a wrong one takes it to 1 and counts one fail.
  EXPECT_EQ(p_manager->getScore(), 1);
  EXPECT_EQ(p_manager->getFails(), 1);
  EXPECT_TRUE(soundPlaying("order-fail"));
  reportBag(-1);
  EXPECT_EQ(p_manager->getScore(), 0);
  EXPECT_EQ(p_hud->getScore(), 0);
  EXPECT_EQ(p_hud->getFails(), 2);
  // With the score back at 0, the time allowed is 20 - 0/5 = 20.
  EXPECT_EQ(p_hud->getTimeLeft(), 20.0f);
  std::vector<std::string> log = messages();
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(log.end() - 4, log.end()),
            (std::vector<std::string>{
                "Order filled correctly... +1 point! New score: 1",
                "Order filled correctly... +1 point! New score: 2",
                "Order filled incorrectly... -1 point! New score: 1",
                "Order filled incorrectly... -1 point! New score: 0",
            }));
}

TEST_F(OrderManagerTest, TheThirdFailLosesTheGame) {
  // A bag exists so the test can check that the game over removes it with the rest of the play
  // field.
  new OrderBag;
  OrderManager* p_manager = new OrderManager(p_hud);
  // The probe counts game-over events, to check that exactly one is sent.
  auto* p_listener = new zp_test::Probe("Listener");
  p_listener->setSolidness(zp::SPECTRAL);
  p_listener->registerInterest(GAME_OVER_EVENT);
  reportBag(0);
  reportBag(-1);
  reportBag(-1);
  // Two fails are not yet enough to lose the game.
  EXPECT_EQ(countOfType("GameOver"), 0);
  const Item* p_last = p_manager->getOrder();
  reportBag(-1);

  EXPECT_EQ(p_manager->getFails(), 3);
  EXPECT_EQ(p_hud->getFails(), 3);
  // The third fail draws no new order: the pointer is unchanged.
  EXPECT_EQ(p_manager->getOrder(), p_last);
  EXPECT_EQ(p_listener->count(GAME_OVER_EVENT), 1);
  auto* p_game_over = dynamic_cast<GameOver*>(firstOfType("GameOver"));
  ASSERT_NE(p_game_over, nullptr);
  // The score went 1, then 0, then stayed at 0 through the next two fails, and the game over
  // screen shows 0.
  EXPECT_EQ(p_game_over->getScore(), 0);
  std::vector<std::string> log = messages();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], "Order filled incorrectly... -1 point! New score: 0");
  EXPECT_EQ(log.back(), "You lost!");

  // The play field goes at the end of this update; the screen stays.
  step();
  // The manager and bag are removed on this step, while the game over screen stays.
  EXPECT_EQ(countOfType("OrderManager"), 0);
  EXPECT_EQ(countOfType("OrderBag"), 0);
  EXPECT_EQ(countOfType("GameOver"), 1);
}

// The third fail can come from the bag and from the clock in one step: the
// game is lost once, whichever of the two arrives first.
TEST_F(OrderManagerTest, TheBagAndTheClockFailingInOneStepLoseTheGameOnce) {
  const struct {
    const char* what;
    bool bag_first;
  } cases[] = {{"the bag's third item, then the clock", true}, {"the clock, then the bag's third item", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OrderManager* p_manager = new OrderManager(p_hud);
    reportBag(-1);
    reportBag(-1);
    ASSERT_EQ(p_manager->getFails(), 2);
    // The order's 600th step is the tick that runs it out.
    step(599);
    const int lost_before = countLogged("You lost!");
    // The step event is built and handed to the game manager directly, so the bag's report can
    // arrive before or after the same tick.
    zp::EventStep last_tick(step_count++);
    if (c.bag_first) reportBag(-1);
    zp::GameManager::getInstance().onEvent(&last_tick);
    if (!c.bag_first) reportBag(-1);
    // Exactly one "You lost!" is logged, whichever failure comes first.
    EXPECT_EQ(countLogged("You lost!") - lost_before, 1);
    EXPECT_EQ(countOfType("GameOver"), 1);
    EXPECT_EQ(messages().back(), "You lost!");
    EXPECT_EQ(p_manager->getFails(), 3);
    EXPECT_EQ(p_hud->getFails(), 3);
    // The update removes the play field but leaves one game over screen.
    zp::WorldManager::getInstance().update();
    EXPECT_EQ(countOfType("GameOver"), 1);
    EXPECT_EQ(countOfType("OrderManager"), 0);

    // Clear the screen away for the next case; the HUD went with the play field.
    zp::ObjectList screens = objectsOfType("GameOver");
    zp::ObjectListIterator li(&screens);
    for (li.first(); !li.isDone(); li.next()) zp::WorldManager::getInstance().markForDelete(li.currentObject());
    zp::WorldManager::getInstance().update();
    // A new HUD is needed because the previous one was removed with the play field.
    p_hud = new HUD;
  }
}

TEST_F(OrderManagerTest, TheClockTicksEveryThirdStepAndALateOrderFails) {
  OrderManager* p_manager = new OrderManager(p_hud);
  // Only the distinct texts the HUD would show are recorded, in order.
  std::vector<std::string> shown = {HUD::timeText(p_hud->getTimeLeft())};
  int steps = 0;
  // The loop stops at the first fail, with a cap of 1000 steps in case none ever comes.
  while (p_manager->getFails() == 0 && steps < 1000) {
    step();
    steps++;
    std::string now = HUD::timeText(p_hud->getTimeLeft());
    if (now != shown.back()) shown.push_back(now);
  }
  // The order's 600th step is its 200th tick; the next order is shown at once.
  EXPECT_EQ(steps, 600);
  ASSERT_GE(shown.size(), 6u);
  // These are the first six distinct texts, not one text per tick: 19.8 is never shown.
  EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 6),
            (std::vector<std::string>{"20.0", "19.9", "19.7", "19.6", "19.5", "19.4"}));
  EXPECT_EQ(shown[shown.size() - 2], "0.0");
  // After the late order, the score is still 0, so the next order shows the full 20.0 again.
  EXPECT_EQ(shown.back(), "20.0");
  EXPECT_EQ(p_manager->getScore(), 0);
  EXPECT_EQ(messages().back(), "Didn't fill order on time... -1 point! New score: 0");
  EXPECT_TRUE(soundPlaying("order-fail"));
}

TEST_F(OrderManagerTest, TheFirstTickComesTwoStepsAfterTheOrdersFirstStep) {
  new OrderManager(p_hud);
  // The first two steps leave 20; the third takes 0.1, and so does every third step after it.
  step(2);
  EXPECT_EQ(p_hud->getTimeLeft(), 20.0f);
  step();
  EXPECT_EQ(p_hud->getTimeLeft(), 20.0f - 0.1f);
  step(2);
  EXPECT_EQ(p_hud->getTimeLeft(), 20.0f - 0.1f);
  step();
  EXPECT_EQ(p_hud->getTimeLeft(), 20.0f - 0.1f - 0.1f);
}

TEST_F(OrderManagerTest, AnOrderWithNoTimeFailsAtItsFirstTick) {
  OrderManager* p_manager = new OrderManager(p_hud);
  // A hundred correct bags give a score of 100 and a time of 20 - 100/5 = 0.
  for (int i = 0; i < 100; i++) reportBag(0);
  ASSERT_EQ(p_manager->getTimeLeft(), 0.0f);
  // The first tick, three steps in, fails the order: the score drops from 100 to 99.
  step(3);
  EXPECT_EQ(p_manager->getFails(), 1);
  EXPECT_EQ(messages().back(), "Didn't fill order on time... -1 point! New score: 99");
}

TEST_F(OrderManagerTest, WithoutSoundsTheGameGoesOnSilently) {
  zp::ResourceManager& resource_manager = zp::ResourceManager::getInstance();
  // After the restart, the sounds are not found, as the warnings below show, yet the game plays on
  // and counts the fail.
  resource_manager.shutDown();
  resource_manager.startUp();
  OrderManager* p_manager = new OrderManager(p_hud);
  reportBag(0);
  reportBag(-1);
  EXPECT_EQ(p_manager->getFails(), 1);
  EXPECT_TRUE(logged("RM::getSound(): Warning! Sound 'order-success' not found."));
  EXPECT_TRUE(logged("RM::getSound(): Warning! Sound 'order-fail' not found."));
}
