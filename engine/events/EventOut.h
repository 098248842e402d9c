// Sent to an object when it leaves the world's boundary.
#pragma once

#include <zephel/events/Event.h>

namespace zp {

inline constexpr const char* OUT_EVENT = "zp-out";

class EventOut : public Event {
 public:
  EventOut();
};

}  // namespace zp
