/// \file
/// The engine's eight named colours and the alignment of drawn text. Kept free of
/// the graphics library so that light headers can name a colour.
#pragma once

#include <string>

namespace zp {

/// The colours of glyphs, shapes and the background. Fixed underlying type:
/// any int is a valid value, so out-of-list colours can be passed in and
/// reported instead of being undefined behaviour.
enum Color : int {
  BLACK = 0,  ///< 0, 0, 0; named "black" in files.
  RED,        ///< 255, 0, 0; "red".
  GREEN,      ///< 0, 255, 0; "green".
  YELLOW,     ///< 255, 255, 0; "yellow".
  BLUE,       ///< 0, 0, 255; "blue".
  MAGENTA,    ///< 255, 0, 255; "magenta".
  CYAN,       ///< 0, 255, 255; "cyan".
  WHITE,      ///< 255, 255, 255; "white".
  CUSTOM,     ///< The caller's own red, green and blue are used as they stand.
};

/// The named colour whose name is exactly this, "black" to "white" (case
/// matters): true with the colour in color, or false with color untouched.
/// The configuration and sprite files name colours this way.
bool colorFromName(const std::string& name, Color& color);

/// The red, green and blue of a named colour, BLACK to WHITE: true, or false
/// with the outputs untouched for CUSTOM and values outside the list.
bool namedColorRGB(Color color, unsigned char& r, unsigned char& g, unsigned char& b);

/// Where DisplayManager::drawText puts a string relative to its position.
enum Alignment : int {
  ALIGN_LEFT = 0,  ///< The first character at the position.
  ALIGN_CENTER,    ///< Starts length / 2 cells (integer division) left of the position.
  ALIGN_RIGHT,     ///< The last character one cell left of the position.
};

}  // namespace zp
