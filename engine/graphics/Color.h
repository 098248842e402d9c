// The engine's eight named colours and the alignment of drawn text. Kept free of
// the graphics library so that light headers can name a colour.
#pragma once

#include <string>

namespace zp {

// Fixed underlying type: any int is a valid value, so out-of-list colours can
// be passed in and reported instead of being undefined behaviour.
enum Color : int {
  BLACK = 0,
  RED,
  GREEN,
  YELLOW,
  BLUE,
  MAGENTA,
  CYAN,
  WHITE,
  CUSTOM,  // the caller's own red, green and blue are used as they stand
};

// The named colour whose name is exactly this, "black" to "white" (case
// matters): true with the colour in color, or false with color untouched.
// The configuration and sprite files name colours this way.
bool colorFromName(const std::string& name, Color& color);

// The red, green and blue of a named colour, BLACK to WHITE: true, or false
// with the outputs untouched for CUSTOM and values outside the list.
bool namedColorRGB(Color color, unsigned char& r, unsigned char& g, unsigned char& b);

enum Alignment : int {
  ALIGN_LEFT = 0,
  ALIGN_CENTER,
  ALIGN_RIGHT,
};

}  // namespace zp
