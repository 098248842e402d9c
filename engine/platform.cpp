#include "platform.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include <X11/Xlib.h>

namespace zp {
namespace platform {

int32_t clockMicroseconds() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  uint64_t us = static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
  return static_cast<int32_t>(static_cast<uint32_t>(us));
}

void sleepMilliseconds(int milliseconds) {
  if (milliseconds <= 0) return;
  struct timespec req;
  req.tv_sec = milliseconds / 1000;
  req.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  // Resume after a signal, so that a frame is never cut short.
  while (nanosleep(&req, &req) == -1 && errno == EINTR) {
  }
}

int timeBeginPeriod(unsigned int) { return TIMERR_NOERROR; }

int timeEndPeriod(unsigned int) { return TIMERR_NOERROR; }

long long calendarSeconds() {
  time_t now = time(nullptr);
  if (now == static_cast<time_t>(-1)) return -1;
  return static_cast<long long>(now);
}

bool displayAvailable() {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || name[0] == '\0') return false;
  Display* display = XOpenDisplay(name);
  if (display == nullptr) return false;
  XCloseDisplay(display);
  return true;
}

}  // namespace platform
}  // namespace zp
