/// \class zp::EventTimer
/// Sent to one object when a timer it was given with WorldManager::setTimer
/// runs out. Needs no registration.
#pragma once

#include <string>

#include <zephel/core/Event.h>

namespace zp {

/// The label of EventTimer.
inline constexpr const char* TIMER_EVENT = "zp-timer";

class EventTimer : public Event {
 public:
  /// A timer event labelled "zp-timer" carrying the timer's name.
  explicit EventTimer(std::string new_name = "");

  /// The name the timer was set with, to tell one timer from another.
  std::string getName() const;

 private:
  std::string name;
};

}  // namespace zp
