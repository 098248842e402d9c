/// \class zp::EventStep
/// Sent once per pass of the game loop to the objects registered for "zp-step".
#pragma once

#include <zephel/core/Event.h>

namespace zp {

/// The label of EventStep.
inline constexpr const char* STEP_EVENT = "zp-step";

class EventStep : public Event {
 public:
  /// A step event for the pass with that count.
  explicit EventStep(int init_step_count = 0);

  /// Sets the step count.
  void setStepCount(int new_step_count);
  /// The passes completed since the loop began, before this one.
  int getStepCount() const;

 private:
  int step_count;
};

}  // namespace zp
