// The display without a window: headless mode, calls before start-up, colour and
// cell conversions, refused start-ups.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include <zephel/core/Config.h>
#include <zephel/graphics/DisplayManager.h>
#include "LogCapture.h"

namespace {

// The fixture resets the shared Config before each test and shuts the DisplayManager singleton
// down after it. A configuration loaded, or a start-up made, in one test then never carries into
// the next. The logged, countLogged and messages checks inherited from LogCapture read what the
// test logged.
class DisplayManagerTest : public zp_test::LogCapture {
 protected:
  void SetUp() override {
    LogCapture::SetUp();
    // Config is a singleton as well. Without this reset, a headless or window setting loaded by an
    // earlier test would change how this test starts up.
    zp::Config::getInstance().reset();
  }
  void TearDown() override {
    zp::DisplayManager& display = zp::DisplayManager::getInstance();
    // shutDown runs only when the display is started, because some tests leave it refused or never
    // started at all.
    if (display.isStarted()) display.shutDown();
    LogCapture::TearDown();
  }
};

// Headless start-up returns 0 and opens no window. Even so, both drawCharacter forms, drawText and
// presentFrame all return -1. Unlike drawing before start-up, none of them logs the not-started
// message.
TEST_F(DisplayManagerTest, HeadlessStartUpSucceedsButNothingDraws) {
  zp::Config::getInstance().loadConfig("headless:true,");
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  ASSERT_EQ(display.startUp(), 0);
  EXPECT_TRUE(display.isStarted());
  EXPECT_EQ(display.getWindow(), nullptr);

  EXPECT_EQ(display.drawCharacter(zp::Vector(1, 1), 'a', 255, 0, 0), -1);
  EXPECT_EQ(display.drawCharacter(zp::Vector(1, 1), 'a', zp::RED), -1);
  EXPECT_EQ(display.drawText(zp::Vector(1, 1), "abc", zp::ALIGN_LEFT, zp::RED), -1);
  EXPECT_EQ(display.presentFrame(), -1);
  EXPECT_FALSE(logged("DisplayManager not started!"));
}

// Before start-up each drawing call fails with -1 and logs the not-started message exactly once.
// The count is one after the first call and four after all four calls.
TEST_F(DisplayManagerTest, DrawingBeforeStartUpLogsOncePerCall) {
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  EXPECT_EQ(display.drawCharacter(zp::Vector(1, 1), 'a', 255, 0, 0), -1);
  EXPECT_EQ(countLogged("DisplayManager not started!"), 1);
  EXPECT_EQ(display.drawCharacter(zp::Vector(1, 1), 'a', zp::GREEN), -1);
  EXPECT_EQ(display.drawText(zp::Vector(1, 1), "abc", zp::ALIGN_CENTER, zp::GREEN), -1);
  EXPECT_EQ(display.presentFrame(), -1);
  EXPECT_EQ(countLogged("DisplayManager not started!"), 4);
}

// With headless set but no start-up, the colour form of drawCharacter returns -1 and logs nothing
// at all, so messages stays empty.
TEST_F(DisplayManagerTest, ColourFormIsSilentBeforeStartUpWhenHeadless) {
  zp::Config::getInstance().loadConfig("headless:true,");
  EXPECT_EQ(zp::DisplayManager::getInstance().drawCharacter(zp::Vector(1, 1), 'a', zp::BLUE), -1);
  EXPECT_TRUE(messages().empty());
}

// A second startUp still returns 0 and leaves the display started. It logs the already-started
// warning exactly once.
TEST_F(DisplayManagerTest, StartingTwiceWarnsAndSucceeds) {
  zp::Config::getInstance().loadConfig("headless:true,");
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  ASSERT_EQ(display.startUp(), 0);
  EXPECT_EQ(display.startUp(), 0);
  EXPECT_EQ(countLogged("DisplayManager::startUp(): Already started."), 1);
  EXPECT_TRUE(display.isStarted());
}

TEST_F(DisplayManagerTest, ColoursConvertToTheirRedGreenBlue) {
  struct Case {
    zp::Color color;
    unsigned char r, g, b;
    sf::Color sfml;
  };
  // Each named colour must give its full-intensity channels, for example YELLOW gives red 255,
  // green 255, blue 0. colorToSFML must agree with the matching SFML constant.
  const Case cases[] = {
      {zp::BLACK, 0, 0, 0, sf::Color::Black},   {zp::RED, 255, 0, 0, sf::Color::Red},
      {zp::GREEN, 0, 255, 0, sf::Color::Green}, {zp::YELLOW, 255, 255, 0, sf::Color::Yellow},
      {zp::BLUE, 0, 0, 255, sf::Color::Blue},   {zp::MAGENTA, 255, 0, 255, sf::Color::Magenta},
      {zp::CYAN, 0, 255, 255, sf::Color::Cyan}, {zp::WHITE, 255, 255, 255, sf::Color::White},
  };
  for (const Case& c : cases) {
    // The outputs start at 17, so a conversion that forgets to write a channel fails here instead
    // of passing on a zero.
    unsigned char r = 17, g = 17, b = 17;
    zp::colorToRGB(c.color, r, g, b);
    EXPECT_EQ(r, c.r) << c.color;
    EXPECT_EQ(g, c.g) << c.color;
    EXPECT_EQ(b, c.b) << c.color;
    EXPECT_EQ(zp::colorToSFML(c.color), c.sfml) << c.color;
  }
}

TEST_F(DisplayManagerTest, CustomAndUnsupportedColoursLeaveTheOutputsAndGiveWhite) {
  // CUSTOM, 9 and -1 have no channels of their own. colorToRGB must leave r, g and b at 1, 2 and 3
  // as they were, while colorToSFML falls back to white.
  for (int value : {static_cast<int>(zp::CUSTOM), 9, -1}) {
    const zp::Color color = static_cast<zp::Color>(value);
    unsigned char r = 1, g = 2, b = 3;
    zp::colorToRGB(color, r, g, b);
    EXPECT_EQ(r, 1) << value;
    EXPECT_EQ(g, 2) << value;
    EXPECT_EQ(b, 3) << value;
    EXPECT_EQ(zp::colorToSFML(color), sf::Color::White) << value;
  }
}

TEST_F(DisplayManagerTest, CellGeometryFollowsTheConfiguration) {
  struct Case {
    const char* config;
    float cell_width, cell_height;
    int columns, rows;
  };
  // With no size settings a cell is 1024 / 80 = 12.8 by 768 / 24 = 32 pixels. The second case sets
  // 1000 x 600 pixels over 100 x 20 characters, giving 10 by 30.
  const Case cases[] = {
      {"headless:true,", 12.8f, 32.0f, 80, 24},
      {"headless:true,window_horizontal_pixels:1000,window_vertical_pixels:600,"
       "window_horizontal_chars:100,window_vertical_chars:20,",
       10.0f, 30.0f, 100, 20},
  };
  for (const Case& c : cases) {
    zp::Config::getInstance().reset();
    zp::Config::getInstance().loadConfig(c.config);
    zp::DisplayManager& display = zp::DisplayManager::getInstance();
    ASSERT_EQ(display.startUp(), 0) << c.config;
    EXPECT_FLOAT_EQ(zp::cellWidth(), c.cell_width) << c.config;
    EXPECT_FLOAT_EQ(zp::cellHeight(), c.cell_height) << c.config;
    EXPECT_EQ(display.getColumns(), c.columns) << c.config;
    EXPECT_EQ(display.getRows(), c.rows) << c.config;

    // With the defaults, cell (10, 3) lands at 10 x 12.8 = 128 and 3 x 32 = 96 pixels.
    const zp::Vector pixels = zp::spacesToPixels(zp::Vector(10, 3));
    EXPECT_FLOAT_EQ(pixels.getX(), 10 * c.cell_width);
    EXPECT_FLOAT_EQ(pixels.getY(), 3 * c.cell_height);
    // The round trip must give back fractional and negative positions within a float tolerance, so
    // the two conversions are inverses beyond whole on-screen cells too.
    for (const zp::Vector v : {zp::Vector(0, 0), zp::Vector(37.25f, 11.5f), zp::Vector(-3, 79)}) {
      const zp::Vector back = zp::pixelsToSpaces(zp::spacesToPixels(v));
      EXPECT_NEAR(back.getX(), v.getX(), 1e-4f);
      EXPECT_NEAR(back.getY(), v.getY(), 1e-4f);
    }
    // Shutting down between cases lets the next startUp read its own configuration, instead of
    // only warning that it is already started.
    display.shutDown();
  }
}

// Loading a new character count after start-up changes neither cellWidth nor getColumns. The
// geometry is taken from Config only when startUp runs.
TEST_F(DisplayManagerTest, GeometryReadOnlyAtStartUp) {
  zp::Config::getInstance().loadConfig("headless:true,");
  ASSERT_EQ(zp::DisplayManager::getInstance().startUp(), 0);
  zp::Config::getInstance().loadConfig("window_horizontal_chars:40,");
  EXPECT_FLOAT_EQ(zp::cellWidth(), 12.8f);
  EXPECT_EQ(zp::DisplayManager::getInstance().getColumns(), 80);
}

TEST_F(DisplayManagerTest, WindowWithoutCellsIsRefusedAndTheGeometryKept) {
  // Zero columns, negative vertical pixels and zero rows each leave no usable cells. Without
  // headless, each is refused with -1 and no window, and the cell sizes stay at 12.8 by 32.
  const char* configs[] = {
      "window_horizontal_chars:0,",
      "window_vertical_pixels:-768,",
      "window_vertical_chars:0,",
  };
  for (const char* config : configs) {
    zp::Config::getInstance().reset();
    zp::Config::getInstance().loadConfig(config);
    zp::DisplayManager& display = zp::DisplayManager::getInstance();
    EXPECT_EQ(display.startUp(), -1) << config;
    EXPECT_FALSE(display.isStarted()) << config;
    EXPECT_EQ(display.getWindow(), nullptr) << config;
    EXPECT_FLOAT_EQ(zp::cellWidth(), 12.8f) << config;
    EXPECT_FLOAT_EQ(zp::cellHeight(), 32.0f) << config;
  }
  // Only the first two error texts are checked. The total of three messages shows each refused
  // case logs exactly one message.
  EXPECT_TRUE(
      logged("DisplayManager::startUp(): Error! Window of 1024 x 768 pixels and 0 x 24 characters not "
             "valid."));
  EXPECT_TRUE(
      logged("DisplayManager::startUp(): Error! Window of 1024 x -768 pixels and 80 x 24 characters not "
             "valid."));
  EXPECT_EQ(messages().size(), 3u);
}

// No window is opened, so its size cannot stop start-up; the cells keep a
// size that the cell conversions can divide by.
TEST_F(DisplayManagerTest, HeadlessStartUpWarnsOfAWindowWithoutCellsAndKeepsTheGeometry) {
  struct Case {
    const char* config;
    std::string warning;
  };
  // In headless mode the same bad sizes give a warning, not a refusal. The warning names the
  // rejected size and keeps 1024 x 768 pixels over 80 x 24 characters, so columns, rows and cell
  // sizes stay at their defaults.
  const Case cases[] = {
      {"headless:true,window_horizontal_chars:0,",
       "DisplayManager::startUp(): Warning! Window of 1024 x 768 pixels and 0 x 24 characters not valid. Keeping "
       "1024 x 768 pixels and 80 x 24 characters."},
      {"headless:true,window_vertical_pixels:-768,",
       "DisplayManager::startUp(): Warning! Window of 1024 x -768 pixels and 80 x 24 characters not valid. Keeping "
       "1024 x 768 pixels and 80 x 24 characters."},
  };
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    zp::Config::getInstance().reset();
    zp::Config::getInstance().loadConfig(c.config);
    EXPECT_EQ(display.startUp(), 0);
    EXPECT_TRUE(display.isStarted());
    EXPECT_EQ(display.getWindow(), nullptr);
    EXPECT_EQ(countLogged(c.warning), 1);
    EXPECT_EQ(display.getColumns(), 80);
    EXPECT_EQ(display.getRows(), 24);
    EXPECT_FLOAT_EQ(zp::cellWidth(), 12.8f);
    EXPECT_FLOAT_EQ(zp::cellHeight(), 32.0f);
    display.shutDown();
  }
  // Two cases give two warnings; nothing else is logged across both start-ups and shut-downs.
  EXPECT_EQ(messages().size(), 2u);
}

// The windowing library aborts the process when asked for a window without an
// X display; start-up must refuse first.
TEST_F(DisplayManagerTest, StartUpWithoutAnXDisplayFailsInsteadOfAborting) {
  zp::Config::getInstance().loadConfig("headless:false,");
  // DISPLAY is copied into a string first, since setenv and unsetenv may invalidate the pointer
  // that getenv returned.
  const char* saved = std::getenv("DISPLAY");
  const std::string saved_display = saved != nullptr ? saved : "";
  zp::DisplayManager& display = zp::DisplayManager::getInstance();

  // An absent DISPLAY and one naming a display that yields no window must each make startUp return
  // -1 and log the allocation message once.
  unsetenv("DISPLAY");
  EXPECT_EQ(display.startUp(), -1);
  setenv("DISPLAY", ":4711", 1);
  EXPECT_EQ(display.startUp(), -1);

  // The variable is restored only if it was set before, so a run without DISPLAY stays without it.
  if (saved != nullptr) {
    setenv("DISPLAY", saved_display.c_str(), 1);
  }
  EXPECT_FALSE(display.isStarted());
  EXPECT_EQ(display.getWindow(), nullptr);
  EXPECT_EQ(countLogged("DisplayManager::startUp(): Unable to allocate window!"), 2);
}

}  // namespace
