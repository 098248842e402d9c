/*
 * Checks the colour helpers: colorFromName and namedColorRGB map the eight names to enum values
 * and channels, and colorFromText and colorToText convert between text and Rgba. Rgba builds from
 * an enum value and lays one colour over another by alpha. Every failing call is shown to leave
 * its output arguments as they were.
 */
#include <string>

#include <gtest/gtest.h>

#include <zephel/graphics/Color.h>

TEST(Color, EachNamedColourIsFoundByItsExactName) {
  struct Case {
    const char* name;
    zp::Color color;
    unsigned char r, g, b;
  };
  const Case cases[] = {
      {"black", zp::BLACK, 0, 0, 0},       {"red", zp::RED, 255, 0, 0},         {"green", zp::GREEN, 0, 255, 0},
      {"yellow", zp::YELLOW, 255, 255, 0}, {"blue", zp::BLUE, 0, 0, 255},       {"magenta", zp::MAGENTA, 255, 0, 255},
      {"cyan", zp::CYAN, 0, 255, 255},     {"white", zp::WHITE, 255, 255, 255},
  };
  for (const Case& c : cases) {
    // Starts at CUSTOM, so a success has to overwrite it with the named value.
    zp::Color color = zp::CUSTOM;
    EXPECT_TRUE(zp::colorFromName(c.name, color)) << c.name;
    EXPECT_EQ(color, c.color) << c.name;
    // 17 matches none of the expected channels, so each of the three has to be written.
    unsigned char r = 17, g = 17, b = 17;
    EXPECT_TRUE(zp::namedColorRGB(c.color, r, g, b)) << c.name;
    EXPECT_EQ(r, c.r) << c.name;
    EXPECT_EQ(g, c.g) << c.name;
    EXPECT_EQ(b, c.b) << c.name;
  }
}

TEST(Color, OtherNamesAreNotColoursAndLeaveTheColourAlone) {
  // "default" is the sprite files' own word, not a colour name.
  for (const char* name : {"Yellow", "WHITE", "default", "", " red", "red ", "custom", "grey"}) {
    // CYAN is used as the starting value so that any write would show, even one that writes a
    // different colour.
    zp::Color color = zp::CYAN;
    EXPECT_FALSE(zp::colorFromName(name, color)) << name;
    EXPECT_EQ(color, zp::CYAN) << name;
  }
}

TEST(Color, CustomAndValuesOutsideTheListHaveNoRedGreenBlue) {
  // CUSTOM, the just-past value 9, -1 and 1000 all have no channels, and r, g and b keep 1, 2 and
  // 3.
  for (int value : {static_cast<int>(zp::CUSTOM), 9, -1, 1000}) {
    unsigned char r = 1, g = 2, b = 3;
    EXPECT_FALSE(zp::namedColorRGB(static_cast<zp::Color>(value), r, g, b)) << value;
    EXPECT_EQ(r, 1) << value;
    EXPECT_EQ(g, 2) << value;
    EXPECT_EQ(b, 3) << value;
  }
}

TEST(Color, AnyColourIsReadFromANameOrHexadecimalAndWrittenBackAlike) {
  struct Case {
    const char* text;
    zp::Rgba color;
    const char* written;
  };
  // Hexadecimal is read in either case but written in lower case. A value that equals a named
  // colour, like #0000ff, is written back as its name. Eight digits carry alpha.
  const Case cases[] = {
      {"yellow", zp::Rgba(255, 255, 0), "yellow"},   {"#ff8000", zp::Rgba(255, 128, 0), "#ff8000"},
      {"#FF8000", zp::Rgba(255, 128, 0), "#ff8000"}, {"#0000ff", zp::Rgba(0, 0, 255), "blue"},
      {"#10203040", zp::Rgba(16, 32, 48, 64), "#10203040"},
      {"#ffffff00", zp::Rgba(255, 255, 255, 0), "#ffffff00"},
  };
  for (const Case& c : cases) {
    zp::Rgba color(1, 2, 3, 4);
    EXPECT_TRUE(zp::colorFromText(c.text, color)) << c.text;
    EXPECT_EQ(color, c.color) << c.text;
    EXPECT_EQ(zp::colorToText(color), c.written) << c.text;
  }
  // Rejected: wrong digit counts, a non-hex digit, a missing '#', a capitalised name and a leading
  // space.
  for (const char* text : {"", "#", "#ff800", "#ff80000", "#gg8000", "ff8000", "#ff8000ff00", "Yellow", " #ff8000"}) {
    zp::Rgba color(1, 2, 3, 4);
    EXPECT_FALSE(zp::colorFromText(text, color)) << text;
    EXPECT_EQ(color, zp::Rgba(1, 2, 3, 4)) << text;
  }
}

TEST(Color, ANamedColourIsItsExactValuesAndAnyOtherValueIsWhite) {
  EXPECT_EQ(zp::Rgba(zp::MAGENTA), zp::Rgba(255, 0, 255, 255));
  EXPECT_EQ(zp::Rgba(zp::BLACK), zp::Rgba(0, 0, 0, 255));
  EXPECT_EQ(zp::Rgba(zp::CUSTOM), zp::Rgba(255, 255, 255, 255));
  EXPECT_EQ(zp::Rgba(static_cast<zp::Color>(42)), zp::Rgba(255, 255, 255, 255));
  EXPECT_TRUE(zp::Rgba().isNone());
  EXPECT_FALSE(zp::Rgba(zp::BLACK).isNone());
}

TEST(Color, AColourLaidOverAnotherMixesByItsAlphaRoundedToTheNearest) {
  EXPECT_EQ(zp::Rgba(255, 0, 0, 255).over(zp::Rgba(0, 0, 255)), zp::Rgba(255, 0, 0, 255));
  // With alpha 0 the lower colour shows through unchanged, at full alpha.
  EXPECT_EQ(zp::Rgba(255, 0, 0, 0).over(zp::Rgba(0, 0, 255)), zp::Rgba(0, 0, 255, 255));
  // 255 * 128 / 255 = 128 and 255 * 127 / 255 = 127 exactly; 100 * 128 / 255 = 50.2.
  EXPECT_EQ(zp::Rgba(255, 100, 0, 128).over(zp::Rgba(0, 0, 255)), zp::Rgba(128, 50, 127, 255));
}
