// An axis-aligned rectangle in world cells: the corner is its top-left, and
// both of its edges belong to it. A plain value, copied freely.
#pragma once

#include <zephel/world/Vector.h>

namespace zp {

class Box {
 public:
  Box(Vector init_corner, float init_horizontal, float init_vertical);
  Box();

  Vector getCorner() const;
  void setCorner(Vector new_corner);
  float getHorizontal() const;
  void setHorizontal(float new_horizontal);
  float getVertical() const;
  void setVertical(float new_vertical);

  bool operator==(const Box& other) const;
  bool operator!=(const Box& other) const;

 private:
  Vector corner;
  float horizontal;
  float vertical;
};

}  // namespace zp
