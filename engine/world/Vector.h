// A 2-D position, direction, velocity or size in world cells (x right, y down).
// A plain value, copied freely.
#pragma once

namespace zp {

class Vector {
 public:
  Vector(float init_x, float init_y);
  Vector();

  float getX() const;
  void setX(float new_x);
  float getY() const;
  void setY(float new_y);
  void setXY(float new_x, float new_y);

  float getMagnitude() const;
  // Unit length; a zero vector stays zero.
  void normalize();
  void scale(float s);

  Vector operator+(const Vector& other) const;
  Vector operator-(const Vector& other) const;
  Vector& operator+=(const Vector& other);
  bool operator==(const Vector& other) const;
  bool operator!=(const Vector& other) const;

 private:
  float x;
  float y;
};

}  // namespace zp
