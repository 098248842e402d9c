#include <zephel/geometry/geometry.h>

#include <cmath>

namespace zp {

bool boxContainsPosition(Box b, Vector p) {
  float x1 = b.getCorner().getX();
  float y1 = b.getCorner().getY();
  return x1 <= p.getX() && p.getX() <= x1 + b.getHorizontal() && y1 <= p.getY() && p.getY() <= y1 + b.getVertical();
}

bool boxIntersectsBox(Box a, Box b) {
  float ax = a.getCorner().getX();
  float ay = a.getCorner().getY();
  float bx = b.getCorner().getX();
  float by = b.getCorner().getY();
  bool x_overlap = (bx <= ax && ax <= bx + b.getHorizontal()) || (ax <= bx && bx <= ax + a.getHorizontal());
  bool y_overlap = (by <= ay && ay <= by + b.getVertical()) || (ay <= by && by <= ay + a.getVertical());
  return x_overlap && y_overlap;
}

float distance(Vector a, Vector b) {
  float dx = std::fabs(a.getX() - b.getX());
  float dy = std::fabs(a.getY() - b.getY());
  return std::sqrt(dx * dx + dy * dy);
}

bool valueInRange(float value, float min, float max) { return min <= value && value <= max; }

}  // namespace zp
