// Sent once per pass of the game loop to the objects that asked for it.
#pragma once

#include <zephel/events/Event.h>

namespace zp {

inline constexpr const char* STEP_EVENT = "zp-step";

class EventStep : public Event {
 public:
  explicit EventStep(int init_step_count = 0);

  void setStepCount(int new_step_count);
  int getStepCount() const;

 private:
  int step_count;
};

}  // namespace zp
