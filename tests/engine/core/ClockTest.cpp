#include <gtest/gtest.h>

#include <zephel/core/Clock.h>
#include "platform/platform.h"

TEST(Clock, SplitMeasuresWithoutRestartingAndDeltaRestarts) {
  zp::Clock clock;
  zp::platform::sleepMilliseconds(20);
  int first = clock.split();
  zp::platform::sleepMilliseconds(10);
  int second = clock.split();
  EXPECT_GE(first, 20000);
  EXPECT_GE(second, first + 10000);
  int delta = clock.delta();
  EXPECT_GE(delta, second);
  int after = clock.split();
  EXPECT_GE(after, 0);
  EXPECT_LT(after, delta);
}

TEST(Clock, IntervalsAreExactAcrossTheWrapOfTheStamp) {
  struct Case {
    int later;
    int earlier;
    int interval;
  };
  const Case cases[] = {
      {1500, 500, 1000},
      {-2147483647 - 1 + 499, 2147483647 - 500, 1000},  // the stamp wrapped
      {10, -10, 20},
      {500, 1500, -1000},
  };
  for (const Case& c : cases) EXPECT_EQ(zp::Clock::difference(c.later, c.earlier), c.interval);
}

TEST(Clock, ASleepOfMicrosecondsLastsAtLeastThatLong) {
  // The game loop sleeps what is left of a frame to the microsecond; a sleep
  // that came back early, or dropped the part below a millisecond, would make
  // the loop run fast.
  for (int asked : {1, 300, 999, 1500, 2999}) {
    zp::Clock clock;
    zp::platform::sleepMicroseconds(asked);
    EXPECT_GE(clock.split(), asked) << asked;
  }
  zp::Clock clock;
  zp::platform::sleepMicroseconds(0);
  zp::platform::sleepMicroseconds(-5);
  EXPECT_LT(clock.split(), 100000);  // nothing to sleep returns at once
}
