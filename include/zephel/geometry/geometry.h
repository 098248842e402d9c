/// \file
/// The geometry tests on positions and boxes that collisions and queries use.
#pragma once

#include <zephel/geometry/Box.h>
#include <zephel/geometry/Vector.h>

namespace zp {

/// Whether the position lies in the box. Closed intervals everywhere: edges
/// and corners belong to a box.
bool boxContainsPosition(Box b, Vector p);
/// Whether the boxes overlap; boxes that only share an edge or a corner do.
bool boxIntersectsBox(Box a, Box b);
/// The straight-line distance between two positions, in cells.
float distance(Vector a, Vector b);
/// Whether min <= value <= max.
bool valueInRange(float value, float min, float max);

}  // namespace zp
