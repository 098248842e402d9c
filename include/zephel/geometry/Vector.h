/// \class zp::Vector
/// A 2-D position, direction, velocity or size in world cells (x right, y down).
/// A plain value, copied freely.
#pragma once

namespace zp {

class Vector {
 public:
  /// The vector (init_x, init_y).
  Vector(float init_x, float init_y);
  /// The vector (0, 0).
  Vector();

  /// The horizontal component, cells to the right.
  float getX() const;
  /// Sets the horizontal component.
  void setX(float new_x);
  /// The vertical component, cells down.
  float getY() const;
  /// Sets the vertical component.
  void setY(float new_y);
  /// Sets both components.
  void setXY(float new_x, float new_y);

  /// The length.
  float getMagnitude() const;
  /// Unit length; a zero vector stays zero.
  void normalize();
  /// Multiplies both components by s.
  void scale(float s);

  /// The sum.
  Vector operator+(const Vector& other) const;
  /// The difference.
  Vector operator-(const Vector& other) const;
  /// Adds the other to this one; returns this one.
  Vector& operator+=(const Vector& other);
  /// Whether both components are exactly equal.
  bool operator==(const Vector& other) const;
  /// Whether a component differs.
  bool operator!=(const Vector& other) const;

 private:
  float x;
  float y;
};

// Defined here, so that the world's per-object loops (a handful of these per
// object and step) pay no call for them.
inline Vector::Vector(float init_x, float init_y) : x(init_x), y(init_y) {}
inline Vector::Vector() : x(0), y(0) {}
inline float Vector::getX() const { return x; }
inline void Vector::setX(float new_x) { x = new_x; }
inline float Vector::getY() const { return y; }
inline void Vector::setY(float new_y) { y = new_y; }
inline void Vector::setXY(float new_x, float new_y) {
  x = new_x;
  y = new_y;
}
inline Vector Vector::operator+(const Vector& other) const { return Vector(x + other.x, y + other.y); }
inline Vector Vector::operator-(const Vector& other) const { return Vector(x - other.x, y - other.y); }
inline Vector& Vector::operator+=(const Vector& other) {
  x += other.x;
  y += other.y;
  return *this;
}

}  // namespace zp
