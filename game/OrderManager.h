// The rules of play: makes one order of three different random items at a time,
// counts its time down, scores what the bag reports, and ends the game at the
// third fail. Created last by the start screen; owned by the world manager.
#pragma once

#include <memory>

#include <zephel/world/Object.h>
#include "Item.h"

class HUD;

inline constexpr const char* GAME_OVER_EVENT = "GameOver";
inline constexpr int ORDER_SIZE = 3;

class OrderManager : public zp::Object {
 public:
  // Makes and announces the first order at once.
  explicit OrderManager(HUD* p_new_hud);
  ~OrderManager() override;

  // "OrderDone" scores the bag, "zp-step" counts the time down; once the game
  // is lost both are ignored (0).
  int eventHandler(const zp::Event* p_event) override;

  // Draws a new order and announces it with "NewOrder".
  void newOrder();
  // Scores nothing itself: plays the sound, counts a fail, and either loses
  // the game or makes the next order.
  void finishOrder(bool success);

  int getScore() const;
  int getFails() const;
  // Whether the third fail has come.
  bool isLost() const;
  float getTimeLeft() const;
  const Item* getOrder() const;

 private:
  float base_time;
  int score;
  int fails;
  float time_left;
  int step_anchor;
  // Owned; the bag and the sheet read it until the next order is announced.
  std::unique_ptr<Item[]> order;
  HUD* p_hud;
};
