#include <zephel/geometry/Vector.h>

#include <cmath>

namespace zp {

float Vector::getMagnitude() const {
  // The sum in single precision, the root in double, as stored results expect.
  float sum = x * x + y * y;
  return static_cast<float>(std::sqrt(static_cast<double>(sum)));
}

void Vector::normalize() {
  float length = getMagnitude();
  if (length > 0) {
    x = x / length;
    y = y / length;
  }
}

void Vector::scale(float s) {
  x = x * s;
  y = y * s;
}

bool Vector::operator==(const Vector& other) const { return x == other.x && y == other.y; }

bool Vector::operator!=(const Vector& other) const { return !(*this == other); }

}  // namespace zp
