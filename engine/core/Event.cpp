/*
 * Holds an event's type name, UNDEFINED_EVENT until setType replaces it; getType returns a copy.
 */
#include <zephel/core/Event.h>

namespace zp {

Event::Event() : event_type(UNDEFINED_EVENT) {}

Event::~Event() = default;

void Event::setType(std::string new_type) { event_type = std::move(new_type); }

std::string Event::getType() const { return event_type; }

}  // namespace zp
