/*
 * Collects dropped items until three are in, then judges them against the order pointer from the
 * last NewOrder event and sends OrderDone with 0 or -1. A full bag refuses further drops until the
 * next NewOrder empties it. draw lists the three slots and shows empty ones as "_____".
 */
#include "OrderBag.h"

#include <zephel/graphics/DisplayManager.h>
#include <zephel/world/WorldManager.h>
#include "EventNewOrder.h"
#include "EventOrderDone.h"

OrderBag::OrderBag() : contents{NO_ITEM, NO_ITEM, NO_ITEM}, count(0), p_order(nullptr) {
  setType("OrderBag");
  setSprite("bin");
  registerInterest(NEW_ORDER_EVENT);
}

OrderBag::~OrderBag() = default;

int OrderBag::eventHandler(const zp::Event* p_event) {
  if (p_event->getType() != NEW_ORDER_EVENT) return 0;
  const auto* p_new_order = dynamic_cast<const EventNewOrder*>(p_event);
  p_order = p_new_order != nullptr ? p_new_order->getItems() : nullptr;
  for (int& content : contents) content = NO_ITEM;
  count = 0;
  return 1;
}

int OrderBag::pickUp() { return NO_ITEM; }

int OrderBag::drop(int item) {
  if (count == BAG_CAPACITY) return -1;
  contents[count] = item;
  count++;
  if (count == BAG_CAPACITY) {
    // Without an order nothing can match, so a full bag is judged wrong.
    int result = p_order != nullptr ? 0 : -1;
    // The order manager draws distinct items, so finding all three means the bag holds exactly
    // them, in any order. For example, order {APPLE, EGG, MILK} against bag {MILK, APPLE, BREAD}
    // misses EGG and gives -1.
    for (int i = 0; i < BAG_CAPACITY && result == 0; i++) {
      bool found = false;
      for (int content : contents)
        if (content == p_order[i]) found = true;
      if (!found) result = -1;
    }
    EventOrderDone done;
    done.setResult(result);
    zp::WorldManager::getInstance().onEvent(&done);
  }
  return 0;
}

int OrderBag::draw() {
  Object::draw();
  zp::DisplayManager& display_manager = zp::DisplayManager::getInstance();
  zp::Vector p = getPosition();
  display_manager.drawText(p + zp::Vector(0, -3), "- BAG -", zp::ALIGN_CENTER, zp::WHITE);
  for (int i = 0; i < BAG_CAPACITY; i++) {
    std::string line = "- _____";
    if (contents[i] != NO_ITEM) {
      const ItemInfo* p_info = getItemInfo(static_cast<Item>(contents[i]));
      line = "- " + (p_info != nullptr ? p_info->first : std::string("?"));
    }
    // Rows i - 1 put the three slots one above, on and below the bag's position, under the title
    // three rows up.
    display_manager.drawText(p + zp::Vector(-5, static_cast<float>(i - 1)), line, zp::ALIGN_LEFT, zp::WHITE);
  }
  return 0;
}

int OrderBag::getCount() const { return count; }

int OrderBag::getContent(int index) const {
  if (index < 0 || index >= BAG_CAPACITY) return NO_ITEM;
  return contents[index];
}

const Item* OrderBag::getOrder() const { return p_order; }
