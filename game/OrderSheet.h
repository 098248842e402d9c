// Shows the current order on the play field. Created by the start screen;
// owned by the world manager.
#pragma once

#include <zephel/world/Object.h>
#include "Item.h"

class OrderSheet : public zp::Object {
 public:
  OrderSheet();
  ~OrderSheet() override;

  // "NewOrder" gives the sheet the order to show.
  int eventHandler(const zp::Event* p_event) override;
  // -1, drawing nothing, until the first order has arrived.
  int draw() override;

  const Item* getOrder() const;

 private:
  // The order manager's array; not owned.
  const Item* p_order;
};
