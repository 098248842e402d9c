/*
 * Holds a borrowed pointer to the order's items, never copying or freeing them.
 */
#include "EventNewOrder.h"

EventNewOrder::EventNewOrder() : p_items(nullptr) { setType(NEW_ORDER_EVENT); }

EventNewOrder::~EventNewOrder() = default;

const Item* EventNewOrder::getItems() const { return p_items; }

void EventNewOrder::setItems(const Item* p_new_items) { p_items = p_new_items; }
