// Frames and sprites as values: construction, capacity and frame lookup.
#include <string>

#include <gtest/gtest.h>

#include <zephel/graphics/Frame.h>
#include <zephel/graphics/Sprite.h>
#include "LogCapture.h"

namespace {

// The fixture is used only to capture log lines.
class SpriteTest : public zp_test::LogCapture {};

TEST_F(SpriteTest, FrameKeepsItsSidesAndCharacters) {
  const zp::Frame frame(3, 2, "abcdef");
  EXPECT_EQ(frame.getWidth(), 3);
  EXPECT_EQ(frame.getHeight(), 2);
  EXPECT_EQ(frame.getData(), "abcdef");

  // A default frame is the empty frame, built without a log line.
  const zp::Frame empty;
  EXPECT_EQ(empty.getWidth(), 0);
  EXPECT_EQ(empty.getHeight(), 0);
  EXPECT_EQ(empty.getData(), "");
  EXPECT_TRUE(messages().empty());
}

// Drawing indexes the data by row and column, so a frame too short for its
// sides would be read past its end.
TEST_F(SpriteTest, FrameWithTooFewCharactersIsRefusedAndLeftEmpty) {
  struct Case {
    int width, height;
    const char* data;
    const char* message;
  };
  // The character count must equal width times height, and the sides must not be negative. -1 x 2
  // gives -2 against 2 characters, while -2 x -1 gives 2, which matches and is still refused.
  const Case cases[] = {
      {3, 2, "abcde", "Frame::Frame(): Error! 5 characters given for a 3 x 2 frame. Frame left empty."},
      {-1, 2, "ab", "Frame::Frame(): Error! 2 characters given for a -1 x 2 frame. Frame left empty."},
      {-2, -1, "ab", "Frame::Frame(): Error! 2 characters given for a -2 x -1 frame. Frame left empty."},
  };
  for (const Case& c : cases) {
    const zp::Frame frame(c.width, c.height, c.data);
    EXPECT_EQ(frame.getWidth(), 0) << c.data;
    EXPECT_EQ(frame.getHeight(), 0) << c.data;
    EXPECT_EQ(frame.getData(), "") << c.data;
    EXPECT_TRUE(logged(c.message)) << c.message;
  }
  EXPECT_EQ(messages().size(), 3u);
}

TEST_F(SpriteTest, NewSpriteHasItsDefaults) {
  // The argument sets only the capacity; width and height stay 0 until they are set.
  const zp::Sprite sprite(4);
  EXPECT_EQ(sprite.getWidth(), 0);
  EXPECT_EQ(sprite.getHeight(), 0);
  EXPECT_EQ(sprite.getFrameCount(), 0);
  EXPECT_EQ(sprite.getMaxFrameCount(), 4);
  EXPECT_EQ(sprite.getColor(), zp::WHITE);
  EXPECT_EQ(sprite.getSlowdown(), 1);
  EXPECT_EQ(sprite.getTransparency(), 0);
  EXPECT_EQ(sprite.getLabel(), "[Undefined]");
}

TEST_F(SpriteTest, AddFrameStopsAtTheCapacity) {
  zp::Sprite sprite(2);
  EXPECT_EQ(sprite.addFrame(zp::Frame(1, 1, "a")), 0);
  EXPECT_EQ(sprite.addFrame(zp::Frame(1, 1, "b")), 0);
  // Once the count reaches the capacity, addFrame() returns -1 without logging, and the first two
  // frames keep their order.
  EXPECT_EQ(sprite.addFrame(zp::Frame(1, 1, "c")), -1);
  EXPECT_EQ(sprite.getFrameCount(), 2);
  EXPECT_EQ(sprite.getFrame(0).getData(), "a");
  EXPECT_EQ(sprite.getFrame(1).getData(), "b");
  EXPECT_TRUE(messages().empty());
}

TEST_F(SpriteTest, FrameOutOfRangeIsTheEmptyFrame) {
  zp::Sprite sprite(3);
  sprite.addFrame(zp::Frame(2, 1, "ab"));
  sprite.addFrame(zp::Frame(2, 1, "cd"));
  // -1 lies below 0, 2 equals the count, and 3 lies inside the capacity but was never filled. So
  // lookup is bounded by the frames added, not by the capacity.
  for (int index : {-1, 2, 3}) {
    const zp::Frame frame = sprite.getFrame(index);
    EXPECT_EQ(frame.getWidth(), 0) << index;
    EXPECT_EQ(frame.getHeight(), 0) << index;
    EXPECT_EQ(frame.getData(), "") << index;
  }
}

TEST_F(SpriteTest, SpriteWithoutRoomRefusesEveryFrame) {
  // A negative capacity is logged and becomes 0. A capacity of 0 refuses frames silently, which is
  // why only one line is logged in all.
  zp::Sprite sprite(-1);
  EXPECT_TRUE(logged("Sprite::Sprite(): Error! Unable to allocate -1 frames."));
  EXPECT_EQ(sprite.getMaxFrameCount(), 0);
  EXPECT_EQ(sprite.addFrame(zp::Frame(1, 1, "a")), -1);
  EXPECT_EQ(sprite.getFrameCount(), 0);

  zp::Sprite none(0);
  EXPECT_EQ(none.addFrame(zp::Frame(1, 1, "a")), -1);
  EXPECT_EQ(messages().size(), 1u);
}

// A byte above 127 passed as a char stays that byte both ways; a code point
// past one byte has no char form.
TEST_F(SpriteTest, TransparencyIsACodePointAndAByteWhereOneHoldsIt) {
  struct Case {
    char32_t set;
    char as_char;
    char32_t code_point;
  };
  // The char '\xe9' widened to char32_t is taken back as the byte 0xE9 in both getters. '░' has no
  // one-byte form, so getTransparency() gives 0 for it.
  const Case cases[] = {
      {U'#', '#', U'#'},
      {static_cast<char32_t>('\xe9'), '\xe9', 0xE9},
      {U'░', 0, U'░'},
      {0, 0, 0},
  };
  for (const Case& c : cases) {
    zp::Sprite sprite(1);
    sprite.setTransparency(c.set);
    // The set value is printed as a number so a failure names the case.
    EXPECT_EQ(sprite.getTransparency(), c.as_char) << static_cast<unsigned long>(c.set);
    EXPECT_EQ(sprite.getTransparencyCodePoint(), c.code_point) << static_cast<unsigned long>(c.set);
  }
}

}  // namespace
