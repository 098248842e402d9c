/*
 * Runs play as a loop of orders. newOrder draws three distinct items and announces them, and step
 * events count time_left down by TICK every STEPS_PER_TICK steps. An OrderDone event or a timeout
 * adjusts the score, never below 0, and calls finishOrder. finishOrder counts a fail and resets
 * the clock for the next order; at FAIL_LIMIT fails it announces the game over and creates the
 * GameOver screen instead. The HUD, when one was given, receives every change.
 */
#include "OrderManager.h"

#include <cstdlib>
#include <new>

#include <zephel/audio/Sound.h>
#include <zephel/core/LogManager.h>
#include <zephel/events/EventStep.h>
#include <zephel/resources/ResourceManager.h>
#include <zephel/world/WorldManager.h>
#include "EventNewOrder.h"
#include "EventOrderDone.h"
#include "GameOver.h"
#include "HUD.h"

namespace {

// Every score of this many points takes one unit off an order's time.
constexpr int POINTS_PER_SECOND_OFF = 5;
constexpr int STEPS_PER_TICK = 3;
constexpr float TICK = 0.1f;

// A missing sound (no audio device, a file that did not load) stays silent.
void playSound(const char* label) {
  zp::Sound* p_sound = zp::ResourceManager::getInstance().getSound(label);
  if (p_sound != nullptr) p_sound->play(false);
}

}  // namespace

OrderManager::OrderManager(HUD* p_new_hud)
    : base_time(20.0f), score(0), fails(0), time_left(0), step_anchor(-1), p_hud(nullptr) {
  setType("OrderManager");
  registerInterest(ORDER_DONE_EVENT);
  registerInterest(zp::STEP_EVENT);
  p_hud = p_new_hud;
  // The first order gets the full base_time.
  newOrder();
  time_left = base_time;
  if (p_hud != nullptr) p_hud->setTimeLeft(time_left);
}

OrderManager::~OrderManager() = default;

void OrderManager::newOrder() {
  int a = std::rand() % ITEM_COUNT;
  int b = std::rand() % ITEM_COUNT;
  while (b == a) b = std::rand() % ITEM_COUNT;
  int c = std::rand() % ITEM_COUNT;
  while (c == a || c == b) c = std::rand() % ITEM_COUNT;

  std::unique_ptr<Item[]> next(new (std::nothrow) Item[ORDER_SIZE]);
  // When allocation fails, the current order stays and nothing is announced.
  if (next == nullptr) {
    zp::LogManager::getInstance().writeLog("OrderManager::newOrder(): Error! Unable to allocate an order.");
    return;
  }
  next[0] = static_cast<Item>(a);
  next[1] = static_cast<Item>(b);
  next[2] = static_cast<Item>(c);

  EventNewOrder announcement;
  announcement.setItems(next.get());
  // The previous order is released only once the bag and the sheet hold the new one.
  std::unique_ptr<Item[]> previous = std::move(order);
  order = std::move(next);
  zp::WorldManager::getInstance().onEvent(&announcement);
}

void OrderManager::finishOrder(bool success) {
  if (success) {
    playSound("order-success");
  } else {
    fails++;
    if (p_hud != nullptr) p_hud->setFails(fails);
    playSound("order-fail");
    if (isLost()) {
      zp::LogManager::getInstance().writeLog("You lost!");
      zp::Event game_over;
      game_over.setType(GAME_OVER_EVENT);
      zp::WorldManager::getInstance().onEvent(&game_over);
      GameOver* p_game_over = new GameOver;
      p_game_over->setScore(score);
      // No new order is made here: the GameOver constructor has marked this manager and the rest
      // of the play field for deletion.
      return;
    }
  }
  newOrder();
  // The time allowed shrinks by one unit per five points, using integer division: a score of 12
  // gives 20 - 2 = 18.
  time_left = base_time - static_cast<float>(score / POINTS_PER_SECOND_OFF);
  // The step handler re-anchors on the next step, so the new clock starts counting from there.
  step_anchor = -1;
  if (p_hud != nullptr) p_hud->setTimeLeft(time_left);
}

int OrderManager::eventHandler(const zp::Event* p_event) {
  const std::string type = p_event->getType();
  // The bag and the clock can both fail an order in the step that loses the
  // game; the manager lives on until the end of that step but plays no more.
  if (isLost() && (type == ORDER_DONE_EVENT || type == zp::STEP_EVENT)) return 0;
  if (type == ORDER_DONE_EVENT) {
    const auto* p_done = dynamic_cast<const EventOrderDone*>(p_event);
    if (p_done == nullptr) return 0;
    zp::LogManager& log_manager = zp::LogManager::getInstance();
    if (p_done->getResult() == 0) {
      score++;
      if (score < 0) score = 0;
      if (p_hud != nullptr) p_hud->setScore(score);
      log_manager.writeLog("Order filled correctly... +1 point! New score: %d", score);
      finishOrder(true);
    } else {
      if (score > 0) score--;
      if (p_hud != nullptr) p_hud->setScore(score);
      log_manager.writeLog("Order filled incorrectly... -1 point! New score: %d", score);
      finishOrder(false);
    }
    return 1;
  }
  if (type == zp::STEP_EVENT) {
    const auto* p_step = dynamic_cast<const zp::EventStep*>(p_event);
    if (p_step == nullptr) return 0;
    const int step_count = p_step->getStepCount();
    if (step_anchor == -1) {
      // When anchoring at step 100, the anchor is 99: step 102 is the first tick (difference 3),
      // then 105, 108 and so on.
      step_anchor = step_count - 1;
      return 1;
    }
    if ((step_count - step_anchor) % STEPS_PER_TICK != 0) return 1;
    time_left -= TICK;
    if (p_hud != nullptr) p_hud->setTimeLeft(time_left);
    // A timeout costs a point and a fail, the same as a wrong bag.
    if (time_left <= 0) {
      if (score > 0) score--;
      if (p_hud != nullptr) p_hud->setScore(score);
      zp::LogManager::getInstance().writeLog("Didn't fill order on time... -1 point! New score: %d", score);
      finishOrder(false);
    }
    return 1;
  }
  return 0;
}

int OrderManager::getScore() const { return score; }
int OrderManager::getFails() const { return fails; }
bool OrderManager::isLost() const { return fails >= FAIL_LIMIT; }
float OrderManager::getTimeLeft() const { return time_left; }
const Item* OrderManager::getOrder() const { return order.get(); }
