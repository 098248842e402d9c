/*
 * Holds a view update: the tag that picks the receivers, the value, and whether the value is added
 * (delta true) or replaces the current one. The default event has an empty tag, value 0 and delta
 * false.
 */
#include <zephel/events/EventView.h>

namespace zp {

EventView::EventView() : tag(), value(0), delta(false) { setType(VIEW_EVENT); }

EventView::EventView(std::string init_tag, int init_value, bool init_delta)
    : tag(std::move(init_tag)), value(init_value), delta(init_delta) {
  setType(VIEW_EVENT);
}

void EventView::setTag(std::string new_tag) { tag = std::move(new_tag); }

std::string EventView::getTag() const { return tag; }

void EventView::setValue(int new_value) { value = new_value; }

int EventView::getValue() const { return value; }

void EventView::setDelta(bool new_delta) { delta = new_delta; }

bool EventView::getDelta() const { return delta; }

}  // namespace zp
