// The only door to the operating system: time, sleep, the timer resolution and
// the display check. Everything else in the engine stays portable.
#pragma once

#include <cstdint>

namespace zp {
namespace platform {

// What the timer-resolution calls answer when they cannot serve the request.
constexpr int TIMERR_NOERROR = 0;
constexpr int TIMERR_NOCANDO = 97;

// A monotonic stamp in microseconds, wrapped to a signed 32-bit value, so that
// the difference of two stamps taken modulo 2^32 is the interval between them.
int32_t clockMicroseconds();

// Sleeps for the given number of milliseconds; 0 or less returns at once.
void sleepMilliseconds(int milliseconds);

// The kernel's sleep is already accurate to well under a millisecond, so these
// have nothing to do; they answer TIMERR_NOERROR.
int timeBeginPeriod(unsigned int milliseconds);
int timeEndPeriod(unsigned int milliseconds);

// Seconds of calendar time, as the seed of the random generator wants it;
// -1 when the calendar time cannot be read.
long long calendarSeconds();

// Whether an X display can be opened (the one named by DISPLAY). Asking the
// windowing library for a window without one aborts the process.
bool displayAvailable();

}  // namespace platform
}  // namespace zp
