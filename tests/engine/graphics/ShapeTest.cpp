// Shapes without a window: the size they start with and the types they accept.
#include <limits>

#include <gtest/gtest.h>

#include <zephel/core/Config.h>
#include <zephel/graphics/DisplayManager.h>
#include <zephel/graphics/Shape.h>
#include "LogCapture.h"

namespace {

class ShapeTest : public zp_test::LogCapture {
 protected:
  void TearDown() override {
    zp::DisplayManager& display = zp::DisplayManager::getInstance();
    if (display.isStarted()) display.shutDown();
    LogCapture::TearDown();
  }
};

TEST_F(ShapeTest, NewShapeIsAWhiteOpaqueCircleAsLargeAsAGlyph) {
  struct Case {
    const char* config;
    float size;
  };
  const Case cases[] = {
      {"headless:true,", 24.0f},  // 2.0 x 12 whole pixels of a 12.8-pixel cell
      {"headless:true,font_scale:1.5,", 18.0f},
      {"headless:true,window_horizontal_pixels:1000,window_vertical_pixels:600,"
       "window_horizontal_chars:100,window_vertical_chars:20,",
       20.0f},
      // A cell wider than an int holds: 2^31 pixels, in whole pixels still.
      {"headless:true,window_horizontal_pixels:2147483647,window_vertical_pixels:2147483647,"
       "window_horizontal_chars:1,window_vertical_chars:1,",
       2.0f * 2147483648.0f},
  };
  for (const Case& c : cases) {
    zp::Config::getInstance().reset();
    zp::Config::getInstance().loadConfig(c.config);
    ASSERT_EQ(zp::DisplayManager::getInstance().startUp(), 0);
    const zp::Shape shape;
    EXPECT_FLOAT_EQ(shape.getSize(), c.size) << c.config;
    EXPECT_EQ(shape.getType(), zp::SHAPE_CIRCLE);
    EXPECT_EQ(shape.getColor(), zp::WHITE);
    EXPECT_EQ(shape.getOpacity(), 255);
    zp::DisplayManager::getInstance().shutDown();
  }
}

TEST_F(ShapeTest, UnknownTypesAreLoggedAndIgnored) {
  zp::Shape shape;
  shape.setType(zp::SHAPE_SQUARE);
  shape.setType(static_cast<zp::ShapeType>(3));
  shape.setType(static_cast<zp::ShapeType>(-2));
  EXPECT_EQ(shape.getType(), zp::SHAPE_SQUARE);
  EXPECT_EQ(messages(), (std::vector<std::string>{
                            "Shape::setType(): Unknown shape type 3. Ignoring.",
                            "Shape::setType(): Unknown shape type -2. Ignoring.",
                        }));
  shape.setType(zp::SHAPE_NONE);
  EXPECT_EQ(shape.getType(), zp::SHAPE_NONE);
  shape.setType(zp::SHAPE_TRIANGLE);
  EXPECT_EQ(shape.getType(), zp::SHAPE_TRIANGLE);
  EXPECT_EQ(messages().size(), 2u);
}

// The drawing turns the size into a point count and pixel positions: one that
// is no finite number is refused, and the size stays.
TEST_F(ShapeTest, SizesThatAreNoFiniteNumberAreRefusedWithAWarning) {
  struct Case {
    float size;
    const char* message;
  };
  const Case cases[] = {
      {std::numeric_limits<float>::quiet_NaN(), "Shape::setSize(): Warning! Size nan is not a finite number. Ignored."},
      {std::numeric_limits<float>::infinity(), "Shape::setSize(): Warning! Size inf is not a finite number. Ignored."},
      {-std::numeric_limits<float>::infinity(),
       "Shape::setSize(): Warning! Size -inf is not a finite number. Ignored."},
  };
  zp::Shape shape;
  shape.setSize(6.5f);
  for (const Case& c : cases) {
    shape.setSize(c.size);
    EXPECT_FLOAT_EQ(shape.getSize(), 6.5f) << c.message;
    EXPECT_TRUE(logged(c.message)) << c.message;
  }
  EXPECT_EQ(messages().size(), 3u);
  // Huge and negative sizes are numbers: kept as given.
  shape.setSize(3.0e38f);
  EXPECT_FLOAT_EQ(shape.getSize(), 3.0e38f);
  shape.setSize(-4.0f);
  EXPECT_FLOAT_EQ(shape.getSize(), -4.0f);
  EXPECT_EQ(messages().size(), 3u);
}

TEST_F(ShapeTest, AFontScaleThatMakesTheSizeOverflowGivesTheWholeCellSide) {
  const char* const configs[] = {"headless:true,font_scale:1e38,", "headless:true,font_scale:-1e38,"};
  for (const char* config : configs) {
    zp::Config::getInstance().reset();
    zp::Config::getInstance().loadConfig(config);
    ASSERT_EQ(zp::DisplayManager::getInstance().startUp(), 0);
    const zp::Shape shape;
    // 12 whole pixels of a 12.8-pixel cell, as with a font scale of 1.
    EXPECT_FLOAT_EQ(shape.getSize(), 12.0f) << config;
    zp::DisplayManager::getInstance().shutDown();
  }
  EXPECT_EQ(messages(), (std::vector<std::string>{
                            "Shape::Shape(): Warning! Size inf is not a finite number. Using 12.",
                            "Shape::Shape(): Warning! Size -inf is not a finite number. Using 12.",
                        }));
}

TEST_F(ShapeTest, DrawingWithoutAWindowDoesNothing) {
  zp::Config::getInstance().reset();
  zp::Config::getInstance().loadConfig("headless:true,");
  ASSERT_EQ(zp::DisplayManager::getInstance().startUp(), 0);
  zp::Shape shape;
  shape.setColor(zp::RED);
  shape.draw(zp::Vector(3, 3));
  // The colour is converted only when there is a window to fill.
  unsigned char r = 0, g = 0, b = 0;
  shape.getRGB(r, g, b);
  EXPECT_EQ(g, 255);
  EXPECT_TRUE(messages().empty());
}

}  // namespace
