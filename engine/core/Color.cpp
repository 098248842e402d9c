#include <zephel/core/Color.h>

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

}  // namespace zp
