/*
 * Sleep and polling helpers; waitFor asks the test every every_ms until the deadline and once
 * after it, just once when seconds is not positive.
 */
#include "Wait.h"

#include <chrono>
#include <thread>

namespace zp_test {

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool waitFor(const std::function<bool()>& test, double seconds, int every_ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (test()) return true;
    pause(every_ms);
  }
  return test();
}

}  // namespace zp_test
