/// \file
/// The engine's eight named colours, any 24-bit colour (Rgba) and the alignment
/// of drawn text. Kept free of the graphics library so that light headers can
/// name a colour.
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

/// Any colour: red, green, blue and an alpha for how much of what lies under
/// it it covers (255 all of it). The default, alpha 0, is "none": a cell
/// drawn with it as its background shows the window's background.
/// \code
/// zp::Rgba ember(255, 96, 0);           // opaque orange
/// zp::Rgba glass(0, 128, 255, 96);      // mostly see-through
/// zp::Rgba wall = zp::BLUE;             // a named colour, exactly its values
/// \endcode
struct Rgba {
  unsigned char r;  ///< Red, 0 to 255.
  unsigned char g;  ///< Green, 0 to 255.
  unsigned char b;  ///< Blue, 0 to 255.
  unsigned char a;  ///< Alpha: 0 none, 255 covers all.

  /// None: alpha 0.
  constexpr Rgba() : r(0), g(0), b(0), a(0) {}
  /// The colour of these values; opaque unless an alpha is given.
  constexpr Rgba(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha = 255)
      : r(red), g(green), b(blue), a(alpha) {}
  /// A named colour's values, opaque; white for CUSTOM and values outside the
  /// list, as the named colour's drawing calls use.
  Rgba(Color color);  // NOLINT: a named colour stands wherever any colour does

  /// Whether it is "none" (alpha 0).
  constexpr bool isNone() const { return a == 0; }
  /// This colour laid over under (taken as opaque), rounded to the nearest
  /// value: what a window shows where this covers under.
  Rgba over(Rgba under) const;
};

/// Whether two colours have the same four values.
constexpr bool operator==(Rgba x, Rgba y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }
/// Whether two colours differ in any of the four values.
constexpr bool operator!=(Rgba x, Rgba y) { return !(x == y); }

/// The named colour with exactly these values, opaque; CUSTOM for any other.
Color namedColorOf(Rgba color);

/// A colour from text as configuration and sprite files write it: one of the
/// eight names, "#rrggbb" (opaque) or "#rrggbbaa", hexadecimal digits in
/// either case. True with the colour in color, false with color untouched.
bool colorFromText(const std::string& text, Rgba& color);
/// The colour as text that colorFromText reads back: the name of a named
/// colour when it is one and opaque, "#rrggbb" when opaque, else "#rrggbbaa".
std::string colorToText(Rgba color);

/// Where DisplayManager::drawText puts a string relative to its position.
enum Alignment : int {
  ALIGN_LEFT = 0,  ///< The first character at the position.
  ALIGN_CENTER,    ///< Starts length / 2 cells (integer division) left of the position.
  ALIGN_RIGHT,     ///< The last character one cell left of the position.
};

}  // namespace zp
