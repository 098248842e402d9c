// The shopping bag the player fills: it takes up to three items, judges them
// against the current order when the third arrives and reports the outcome.
// Created by the start screen; owned by the world manager.
#pragma once

#include "DragTarget.h"
#include "Item.h"

inline constexpr int BAG_CAPACITY = 3;

class OrderBag : public DragTarget {
 public:
  OrderBag();
  ~OrderBag() override;

  // "NewOrder" empties the bag and gives it the order.
  int eventHandler(const zp::Event* p_event) override;
  int draw() override;
  // Always -1: what is in the bag stays there.
  int pickUp() override;
  // 0 when the item went in (the third one sends "OrderDone"); -1 when full.
  int drop(int item) override;

  int getCount() const;
  int getContent(int index) const;
  const Item* getOrder() const;

 private:
  int contents[BAG_CAPACITY];
  int count;
  // The order manager's array; not owned.
  const Item* p_order;
};
