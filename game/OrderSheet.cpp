/*
 * Shows the order from the last NewOrder event as three named lines under a "- ORDER -" title,
 * laid out like the bag's list. It keeps only the pointer and draws nothing before an order
 * arrives.
 */
#include "OrderSheet.h"

#include <zephel/graphics/DisplayManager.h>
#include "EventNewOrder.h"
#include "OrderManager.h"

OrderSheet::OrderSheet() : p_order(nullptr) {
  setType("OrderSheet");
  setSprite("bin");
  setSolidness(zp::SPECTRAL);
  setAltitude(4);
  registerInterest(NEW_ORDER_EVENT);
}

OrderSheet::~OrderSheet() = default;

int OrderSheet::eventHandler(const zp::Event* p_event) {
  if (p_event->getType() != NEW_ORDER_EVENT) return 0;
  const auto* p_new_order = dynamic_cast<const EventNewOrder*>(p_event);
  p_order = p_new_order != nullptr ? p_new_order->getItems() : nullptr;
  return 1;
}

int OrderSheet::draw() {
  if (p_order == nullptr) return -1;
  Object::draw();
  zp::DisplayManager& display_manager = zp::DisplayManager::getInstance();
  zp::Vector p = getPosition();
  display_manager.drawText(p + zp::Vector(0, -3), "- ORDER -", zp::ALIGN_CENTER, zp::WHITE);
  for (int i = 0; i < ORDER_SIZE; i++) {
    // An Item missing from the table is shown as "?".
    const ItemInfo* p_info = getItemInfo(p_order[i]);
    std::string line = "- " + (p_info != nullptr ? p_info->first : std::string("?"));
    display_manager.drawText(p + zp::Vector(-5, static_cast<float>(i - 1)), line, zp::ALIGN_LEFT, zp::WHITE);
  }
  return 0;
}

const Item* OrderSheet::getOrder() const { return p_order; }
