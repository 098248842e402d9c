/*
 * Measures time spans against the platform microsecond counter: delta() restarts the span, split()
 * does not.
 */
#include <zephel/core/Clock.h>

#include <cstdint>

#include "platform/platform.h"

namespace zp {

Clock::Clock() : previous_time(platform::clockMicroseconds()) {}

int Clock::difference(int later, int earlier) {
  // Subtracting as unsigned survives the counter wrapping: a later INT_MIN minus an earlier
  // INT_MAX gives 1.
  return static_cast<int32_t>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
}

int Clock::delta() {
  int now = platform::clockMicroseconds();
  int elapsed = difference(now, previous_time);
  previous_time = now;
  return elapsed;
}

int Clock::split() const { return difference(platform::clockMicroseconds(), previous_time); }

}  // namespace zp
