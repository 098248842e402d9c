/*
 * Converts between named colours, indexed by Color value from BLACK up to CUSTOM, and Rgba values,
 * and blends one Rgba over another. Text is read as a name first, then as "#rrggbb" or
 * "#rrggbbaa". Printing gives a name when the Rgba equals a named entry, which is opaque, and hex
 * otherwise, with the alpha pair only below 255.
 */
#include <zephel/core/Color.h>

#include <cstdio>

#include "core/hexDigit.h"

namespace zp {

namespace {

struct NamedColor {
  const char* name;
  unsigned char r, g, b;
};

// Indexed by the colour's value.
const NamedColor NAMED_COLORS[] = {
    {"black", 0, 0, 0},  {"red", 255, 0, 0},       {"green", 0, 255, 0},  {"yellow", 255, 255, 0},
    {"blue", 0, 0, 255}, {"magenta", 255, 0, 255}, {"cyan", 0, 255, 255}, {"white", 255, 255, 255},
};
static_assert(sizeof(NAMED_COLORS) / sizeof(NAMED_COLORS[0]) == CUSTOM, "one entry for each named colour");

}  // namespace

bool colorFromName(const std::string& name, Color& color) {
  for (int c = BLACK; c < CUSTOM; c++) {
    if (name == NAMED_COLORS[c].name) {
      color = static_cast<Color>(c);
      return true;
    }
  }
  return false;
}

bool namedColorRGB(Color color, unsigned char& r, unsigned char& g, unsigned char& b) {
  if (color < BLACK || color >= CUSTOM) return false;
  r = NAMED_COLORS[color].r;
  g = NAMED_COLORS[color].g;
  b = NAMED_COLORS[color].b;
  return true;
}

// Starts as opaque white, because namedColorRGB refuses CUSTOM and any value outside the table and
// leaves these values as they are.
Rgba::Rgba(Color color) : r(255), g(255), b(255), a(255) { namedColorRGB(color, r, g, b); }

Rgba Rgba::over(Rgba under) const {
  // Integer rounding to the nearest of (this * a + under * (255 - a)) / 255.
  auto mix = [this](unsigned char top, unsigned char bottom) {
    const int sum = top * a + bottom * (255 - a);
    // Adding 127 rounds to the nearest value: red 255 at alpha 128 over black gives a sum of
    // 32640, then 32767 / 255 = 128.
    return static_cast<unsigned char>((sum + 127) / 255);
  };
  return Rgba(mix(r, under.r), mix(g, under.g), mix(b, under.b), 255);
}

bool colorFromText(const std::string& text, Rgba& color) {
  Color named = BLACK;
  if (colorFromName(text, named)) {
    color = Rgba(named);
    return true;
  }
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
  unsigned char bytes[4] = {0, 0, 0, 255};
  // Each pass reads one hex pair into bytes[i / 2]: i = 1, 3 and 5 fill red, green and blue, and i
  // = 7 fills alpha for nine characters. A seven-character text keeps alpha 255.
  for (size_t i = 1; i < text.size(); i += 2) {
    const int high = hexDigit(text[i]);
    const int low = hexDigit(text[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes[i / 2] = static_cast<unsigned char>(high * 16 + low);
  }
  color = Rgba(bytes[0], bytes[1], bytes[2], bytes[3]);
  return true;
}

Color namedColorOf(Rgba color) {
  for (int c = BLACK; c < CUSTOM; c++) {
    // The whole Rgba is compared, so any alpha below 255 never matches a name and falls to CUSTOM.
    if (color == Rgba(static_cast<Color>(c))) return static_cast<Color>(c);
  }
  return CUSTOM;
}

std::string colorToText(Rgba color) {
  const Color named = namedColorOf(color);
  if (named != CUSTOM) return NAMED_COLORS[named].name;
  char text[10];
  if (color.a == 255)
    std::snprintf(text, sizeof(text), "#%02x%02x%02x", color.r, color.g, color.b);
  else
    std::snprintf(text, sizeof(text), "#%02x%02x%02x%02x", color.r, color.g, color.b, color.a);
  return text;
}

}  // namespace zp
