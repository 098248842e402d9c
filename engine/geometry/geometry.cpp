/*
 * Plain helpers on points and numbers: Euclidean distance between two vectors, and an inclusive
 * range test.
 */
#include <zephel/geometry/geometry.h>

#include <cmath>

namespace zp {

float distance(Vector a, Vector b) {
  float dx = std::fabs(a.getX() - b.getX());
  float dy = std::fabs(a.getY() - b.getY());
  return std::sqrt(dx * dx + dy * dy);
}

// Both ends are included: valueInRange(5, 0, 5) is true.
bool valueInRange(float value, float min, float max) { return min <= value && value <= max; }

}  // namespace zp
