/// \class zp::EventOut
/// Sent to an object when it leaves the world's boundary: its box met the
/// boundary before a move and no longer does after it. Needs no registration.
#pragma once

#include <zephel/core/Event.h>

namespace zp {

/// The label of EventOut.
inline constexpr const char* OUT_EVENT = "zp-out";

class EventOut : public Event {
 public:
  /// An event labelled "zp-out".
  EventOut();
};

}  // namespace zp
