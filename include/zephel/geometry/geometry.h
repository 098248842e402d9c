/// \file
/// The geometry tests on positions and boxes that collisions and queries use.
#pragma once

#include <zephel/geometry/Box.h>
#include <zephel/geometry/Vector.h>

namespace zp {

/// Whether the position lies in the box. Closed intervals everywhere: edges
/// and corners belong to a box.
inline bool boxContainsPosition(Box b, Vector p) {
  const float x1 = b.getCorner().getX();
  const float y1 = b.getCorner().getY();
  return x1 <= p.getX() && p.getX() <= x1 + b.getHorizontal() && y1 <= p.getY() && p.getY() <= y1 + b.getVertical();
}
/// Whether the boxes overlap; boxes that only share an edge or a corner do.
/// Inline: the collision index asks it for every pair it looks at.
inline bool boxIntersectsBox(Box a, Box b) {
  const float ax = a.getCorner().getX();
  const float ay = a.getCorner().getY();
  const float bx = b.getCorner().getX();
  const float by = b.getCorner().getY();
  const bool x_overlap = (bx <= ax && ax <= bx + b.getHorizontal()) || (ax <= bx && bx <= ax + a.getHorizontal());
  const bool y_overlap = (by <= ay && ay <= by + b.getVertical()) || (ay <= by && by <= ay + a.getVertical());
  return x_overlap && y_overlap;
}
/// The straight-line distance between two positions, in cells.
float distance(Vector a, Vector b);
/// Whether min <= value <= max.
bool valueInRange(float value, float min, float max);

}  // namespace zp
