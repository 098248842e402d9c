/*
 * Table-driven checks of the HUD's helpers: the border drawn around a panel's text, how the
 * remaining time is written and coloured, and the colour of the fails count. Each row streams its
 * input on failure, so a broken row names itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include <zephel/graphics/Color.h>
#include "HUD.h"

TEST(HUD, BordersAreArrowsAroundDashes) {
  const struct {
    int n;
    const char* border;
  } table[] = {{-1, "><"}, {0, "><"}, {2, "><"}, {3, ">-<"}, {14, ">------------<"}};
  // Widths below 3 still give the two arrows. Width n gives n - 2 dashes, so a border is as wide
  // as the text it frames, as the 13-character score panel shows.
  for (const auto& row : table) EXPECT_EQ(makeBorder(row.n), row.border) << row.n;
  EXPECT_EQ(makeBorder(static_cast<int>(std::string("| SCORE: 12 |").size())).size(), 13u);
}

TEST(HUD, TheTimeIsCutNotRounded) {
  const struct {
    float time;
    const char* shown;
  } table[] = {
      {20.0f, "20.0"}, {19.799999f, "19.7"}, {9.96f, "9.9"},  {4.999958f, "4.9"},
      {0.05f, "0.0"},  {-0.00004f, "-0.0"},  {-3.5f, "-3.5"}, {12345.678f, "12345.6"},
  };
  // Digits after the first decimal are dropped, not rounded: 19.799999 shows 19.7 and 9.96 shows
  // 9.9. A tiny negative keeps its sign as -0.0.
  for (const auto& row : table) EXPECT_EQ(HUD::timeText(row.time), row.shown) << row.time;
  EXPECT_EQ(HUD::timeText(INFINITY), "inf");
}

TEST(HUD, TheTimeTurnsYellowThenFlashesRed) {
  const struct {
    float time;
    zp::Color color;
  } table[] = {
      {12.0f, zp::WHITE}, {10.0f, zp::WHITE}, {9.96f, zp::YELLOW}, {5.0f, zp::YELLOW},
      {4.8f, zp::RED},    {4.5f, zp::YELLOW}, {0.75f, zp::RED},    {0.5f, zp::YELLOW},
  };
  // The time is white down to 10.0 and yellow below that. Under 5 it alternates: 4.8 and 0.75 are
  // red, 4.5 and 0.5 are yellow.
  for (const auto& row : table) EXPECT_EQ(HUD::timeColor(row.time), row.color) << row.time;
}

TEST(HUD, CountingDownTheLastSecondsFlashesRedOnTheFirstTenthsOfEach) {
  // The colour of every shown value while counting down from 20 as the game does.
  std::map<std::string, std::set<zp::Color>> colors;
  // Float steps of 0.1 drift off exact tenths. Each shown value therefore collects every colour
  // its underlying floats get, and a set holding one colour means no shown tenth is split across a
  // colour change.
  float time = 20.0f;
  while (time > 0) {
    time -= 0.1f;
    colors[HUD::timeText(time)].insert(HUD::timeColor(time));
  }
  const struct {
    const char* shown;
    zp::Color color;
  } table[] = {
      {"4.9", zp::RED},    {"4.8", zp::RED},    {"4.7", zp::RED},    {"4.6", zp::YELLOW}, {"4.0", zp::YELLOW},
      {"3.9", zp::RED},    {"3.7", zp::RED},    {"3.6", zp::YELLOW}, {"0.7", zp::RED},    {"0.6", zp::YELLOW},
      {"5.0", zp::YELLOW}, {"9.9", zp::YELLOW}, {"10.0", zp::WHITE},
  };
  // In each second the first three shown tenths, x.9 to x.7, are red and the rest are yellow.
  for (const auto& row : table) {
    ASSERT_EQ(colors.count(row.shown), 1u) << row.shown;
    EXPECT_EQ(colors[row.shown], std::set<zp::Color>{row.color}) << row.shown;
  }
}

TEST(HUD, FailsAreGreenYellowThenRed) {
  const struct {
    int fails;
    zp::Color color;
  } table[] = {{0, zp::GREEN}, {1, zp::YELLOW}, {2, zp::RED}, {3, zp::GREEN}, {-1, zp::GREEN}};
  // Three fails and negative counts fall back to green, the same as zero.
  for (const auto& row : table) EXPECT_EQ(HUD::failsColor(row.fails), row.color) << row.fails;
}
