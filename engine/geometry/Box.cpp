/*
 * Two boxes are equal only when the corner and both extents compare exactly equal; != is the
 * negation.
 */
#include <zephel/geometry/Box.h>

namespace zp {

bool Box::operator==(const Box& other) const {
  return corner == other.corner && horizontal == other.horizontal && vertical == other.vertical;
}

bool Box::operator!=(const Box& other) const { return !(*this == other); }

}  // namespace zp
