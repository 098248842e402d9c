// Announces a new order to the bag and the order sheet. Built on the order
// manager's stack for one delivery; the items stay the order manager's.
#pragma once

#include <zephel/events/Event.h>
#include "Item.h"

inline constexpr const char* NEW_ORDER_EVENT = "NewOrder";

class EventNewOrder : public zp::Event {
 public:
  EventNewOrder();
  ~EventNewOrder() override;

  // The order's three items; null until set.
  const Item* getItems() const;
  void setItems(const Item* p_new_items);

 private:
  const Item* p_items;
};
