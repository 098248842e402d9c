// Waiting on real programs, windows and terminals from tests and benchmarks.
#pragma once

#include <functional>

namespace zp_test {

// Sleeps this many milliseconds.
void pause(int ms);

// Polls the test every every_ms until it holds or the time is up; whether it
// held, asked once more at the end.
bool waitFor(const std::function<bool()>& test, double seconds, int every_ms = 100);

}  // namespace zp_test
