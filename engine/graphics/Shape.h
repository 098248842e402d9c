// An optional filled circle, square or triangle drawn in pixels on top of an
// object's sprite. Every object holds one by value.
#pragma once

#include <zephel/graphics/Color.h>
#include <zephel/world/Vector.h>

namespace zp {

// Fixed underlying type so that any int can be handed to setType and refused.
enum ShapeType : int {
  SHAPE_NONE = -1,
  SHAPE_CIRCLE = 0,
  SHAPE_SQUARE = 1,
  SHAPE_TRIANGLE = 2,
};

class Shape {
 public:
  // A white, opaque circle as large as the font's character size; as large as
  // the cell when the font scale makes that no finite number (logged).
  Shape();

  // Accepts SHAPE_NONE to SHAPE_TRIANGLE; anything else is logged and ignored.
  void setType(ShapeType new_type);
  ShapeType getType() const;
  // Pixels. A size that is no finite number is logged and ignored.
  void setSize(float new_size);
  float getSize() const;
  void setColor(Color new_color);
  Color getColor() const;
  void setOpacity(unsigned char new_opacity);
  unsigned char getOpacity() const;
  // The fill used by a CUSTOM shape; any other colour overwrites it at each draw.
  void setRGB(unsigned char new_r, unsigned char new_g, unsigned char new_b);
  void getRGB(unsigned char& r_out, unsigned char& g_out, unsigned char& b_out) const;

  // Draws the shape for the world position (cells) straight into the window.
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
