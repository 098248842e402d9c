/// \class zp::Box
/// An axis-aligned rectangle in world cells: the corner is its top-left, and
/// both of its edges belong to it. A plain value, copied freely.
#pragma once

#include <zephel/geometry/Vector.h>

namespace zp {

class Box {
 public:
  /// The box from the corner, init_horizontal cells to the right and
  /// init_vertical cells down.
  Box(Vector init_corner, float init_horizontal, float init_vertical);
  /// The box of size 0 at (0, 0).
  Box();

  /// The top-left corner.
  Vector getCorner() const;
  /// Sets the top-left corner.
  void setCorner(Vector new_corner);
  /// The width in cells.
  float getHorizontal() const;
  /// Sets the width in cells.
  void setHorizontal(float new_horizontal);
  /// The height in cells.
  float getVertical() const;
  /// Sets the height in cells.
  void setVertical(float new_vertical);

  /// Whether corner, width and height are exactly the same.
  bool operator==(const Box& other) const;
  /// Whether corner, width or height differ.
  bool operator!=(const Box& other) const;

 private:
  Vector corner;
  float horizontal;
  float vertical;
};

// Defined here, so that the world's per-object loops pay no call for them.
inline Box::Box(Vector init_corner, float init_horizontal, float init_vertical)
    : corner(init_corner), horizontal(init_horizontal), vertical(init_vertical) {}
inline Box::Box() : corner(), horizontal(0), vertical(0) {}
inline Vector Box::getCorner() const { return corner; }
inline void Box::setCorner(Vector new_corner) { corner = new_corner; }
inline float Box::getHorizontal() const { return horizontal; }
inline void Box::setHorizontal(float new_horizontal) { horizontal = new_horizontal; }
inline float Box::getVertical() const { return vertical; }
inline void Box::setVertical(float new_vertical) { vertical = new_vertical; }

}  // namespace zp
