/// \class zp::Shape
/// An optional filled circle, square or triangle drawn in pixels on top of an
/// object's sprite. Every object holds one by value; an object's shape is
/// SHAPE_NONE until set.
///
/// \code
/// zp::Shape ball;  // a white circle as large as a glyph
/// ball.setColor(zp::RED);
/// ball.setOpacity(128);
/// p_object->setShape(ball);
/// \endcode
#pragma once

#include <zephel/core/Color.h>
#include <zephel/geometry/Vector.h>

namespace zp {

/// Which figure a Shape draws. Fixed underlying type so that any int can be
/// handed to setType and refused.
enum ShapeType : int {
  SHAPE_NONE = -1,     ///< Nothing is drawn.
  SHAPE_CIRCLE = 0,    ///< A circle of radius size, 3 to 10 points.
  SHAPE_SQUARE = 1,    ///< A square: four points turned by 45 degrees.
  SHAPE_TRIANGLE = 2,  ///< A triangle of radius size / 2.
};

class Shape {
 public:
  /// A white, opaque circle as large as the font's character size; as large as
  /// the cell when the font scale makes that no finite number, logged as
  /// "Shape::Shape(): Warning! Size %f is not a finite number. Using %.0f.".
  Shape();

  /// Accepts SHAPE_NONE to SHAPE_TRIANGLE; anything else is ignored with
  /// "Shape::setType(): Unknown shape type %d. Ignoring.".
  void setType(ShapeType new_type);
  /// The figure drawn.
  ShapeType getType() const;
  /// Pixels. A size that is no finite number is ignored with
  /// "Shape::setSize(): Warning! Size %f is not a finite number. Ignored.".
  void setSize(float new_size);
  /// The size in pixels.
  float getSize() const;
  /// Sets the fill colour; CUSTOM uses the red, green and blue of setRGB.
  void setColor(Color new_color);
  /// The fill colour.
  Color getColor() const;
  /// Sets the fill's alpha, 0 transparent to 255 opaque.
  void setOpacity(unsigned char new_opacity);
  /// The fill's alpha.
  unsigned char getOpacity() const;
  /// The fill used by a CUSTOM shape; any other colour overwrites it at each draw.
  void setRGB(unsigned char new_r, unsigned char new_g, unsigned char new_b);
  /// The red, green and blue of the last fill (or as set).
  void getRGB(unsigned char& r_out, unsigned char& g_out, unsigned char& b_out) const;

  /// Draws the shape for the world position (cells) straight into the window,
  /// over the characters drawn before it. Without a window it draws nothing
  /// and writes the level-5 line "Shape::draw(): DisplayManager window not defined.".
  void draw(Vector position);

 private:
  Color color;
  unsigned char r;
  unsigned char g;
  unsigned char b;
  ShapeType type;
  float size;
  unsigned char opacity;
};

}  // namespace zp
