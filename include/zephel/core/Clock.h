/// \class zp::Clock
/// A microsecond stopwatch: paces the game loop and bounds path finding. A
/// plain value, owned by whoever measures.
#pragma once

namespace zp {

class Clock {
 public:
  /// Starts the watch at the present moment.
  Clock();

  /// Microseconds since the last delta (or construction); restarts the watch.
  int delta();
  /// Microseconds since the last delta (or construction); leaves it running.
  int split() const;

  /// later - earlier for two stamps, modulo 2^32 as a signed 32-bit value, so
  /// that an interval is right even when the stamp wrapped in between.
  static int difference(int later, int earlier);

 private:
  int previous_time;
};

}  // namespace zp
