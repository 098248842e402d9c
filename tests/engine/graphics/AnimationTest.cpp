// Animations step through their sprite's frames; drawing runs headless here, so
// it fails, which must not stop the counters.
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <zephel/core/Config.h>
#include <zephel/graphics/Animation.h>
#include <zephel/graphics/Frame.h>
#include <zephel/graphics/Sprite.h>
#include "LogCapture.h"

namespace {

// Each test starts from a fresh configuration in headless mode, so draw() fails while the frame
// counters still advance.
class AnimationTest : public zp_test::LogCapture {
 protected:
  void SetUp() override {
    LogCapture::SetUp();
    // The reset keeps settings that an earlier test loaded from reaching this one.
    zp::Config::getInstance().reset();
    zp::Config::getInstance().loadConfig("headless:true,");
  }

  // A sprite of `frames` one-character frames "0", "1", ...
  static void fill(zp::Sprite& sprite, int frames) {
    sprite.setWidth(1);
    sprite.setHeight(1);
    for (int i = 0; i < frames; i++) {
      // Frame i shows the digit '0' + i, which holds only for fewer than ten frames.
      sprite.addFrame(zp::Frame(1, 1, std::string(1, static_cast<char>('0' + i))));
    }
  }

  // The frame index shown by each of `draws` successive draws.
  static std::vector<int> shown(zp::Animation& animation, int draws) {
    std::vector<int> indexes;
    for (int i = 0; i < draws; i++) {
      // The index is recorded before each draw, so the first entry is the starting frame.
      indexes.push_back(animation.getIndex());
      animation.draw(zp::Vector(5, 5));
    }
    return indexes;
  }
};

TEST_F(AnimationTest, NewAnimationShowsNothing) {
  zp::Animation animation;
  EXPECT_EQ(animation.getSprite(), nullptr);
  EXPECT_EQ(animation.getIndex(), 0);
  EXPECT_EQ(animation.getSlowdownCount(), 0);
  EXPECT_EQ(animation.getName(), "");
  EXPECT_TRUE(animation.isModified());
  // With no sprite there is nothing to draw: the draw succeeds and neither counter moves.
  EXPECT_EQ(animation.draw(zp::Vector(1, 1)), 0);
  EXPECT_EQ(animation.getIndex(), 0);
  EXPECT_EQ(animation.getSlowdownCount(), 0);
}

TEST_F(AnimationTest, EachFrameIsShownForSlowdownDraws) {
  struct Case {
    int slowdown;
    std::vector<int> expected;
  };
  // Slowdown 2 shows each frame for two draws, 3 for three, and 0 behaves like 1, one draw per
  // frame.
  const Case cases[] = {
      {2, {0, 0, 1, 1, 2, 2, 0, 0}},
      {1, {0, 1, 2, 0, 1}},
      {0, {0, 1, 2, 0, 1}},
      {3, {0, 0, 0, 1, 1, 1, 2}},
  };
  for (const Case& c : cases) {
    zp::Sprite sprite(3);
    fill(sprite, 3);
    sprite.setSlowdown(c.slowdown);
    zp::Animation animation;
    animation.setSprite(&sprite);
    EXPECT_EQ(shown(animation, static_cast<int>(c.expected.size())), c.expected) << "slowdown " << c.slowdown;
  }
}

TEST_F(AnimationTest, FailedDrawingStillAdvances) {
  zp::Sprite sprite(2);
  fill(sprite, 2);
  zp::Animation animation;
  animation.setSprite(&sprite);
  // Drawing headless returns -1, yet the index still moves on to 1.
  EXPECT_EQ(animation.draw(zp::Vector(1, 1)), -1);
  EXPECT_EQ(animation.getIndex(), 1);
  EXPECT_EQ(animation.getSlowdownCount(), 0);
}

TEST_F(AnimationTest, FrozenAnimationKeepsItsFrameAndCounters) {
  zp::Sprite sprite(3);
  fill(sprite, 3);
  zp::Animation animation;
  animation.setSprite(&sprite);
  animation.setIndex(1);
  // A slowdown count of -1 freezes the animation: the index stays at 1 and the count stays at -1.
  animation.setSlowdownCount(-1);
  EXPECT_EQ(shown(animation, 4), (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(animation.getSlowdownCount(), -1);
}

// A record of what changed is written from the modified mark; a draw that
// moves neither counter must not make the animation write itself again.
TEST_F(AnimationTest, DrawingMarksTheAnimationChangedOnlyWhenACounterMoves) {
  struct Case {
    const char* name;
    int frames;
    int slowdown;
    int slowdown_count;
    std::vector<bool> written;  // after each of successive draws
  };
  // With one frame and slowdown 1 the index wraps from 0 back to 0, so nothing moves; with
  // slowdown 2 the slowdown count changes on every draw even though the frame stays the same.
  const Case cases[] = {
      {"one frame, slowdown 1", 1, 1, 0, {false, false, false}},
      {"one frame, slowdown 0", 1, 0, 0, {false, false, false}},
      {"one frame, slowdown 2", 1, 2, 0, {true, true, true}},
      {"two frames, slowdown 1", 2, 1, 0, {true, true, true}},
      {"frozen", 2, 1, -1, {false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zp::Sprite sprite(c.frames);
    fill(sprite, c.frames);
    sprite.setSlowdown(c.slowdown);
    zp::Animation animation;
    animation.setSprite(&sprite);
    animation.setSlowdownCount(c.slowdown_count);
    // setSprite left the animation modified; this write clears that mark, so each check below sees
    // only what the draw did.
    ASSERT_NE(animation.serialize(""), "");
    std::vector<bool> written;
    for (std::size_t i = 0; i < c.written.size(); i++) {
      animation.draw(zp::Vector(5, 5));
      written.push_back(animation.isModified());
      // Writing here also clears the mark again, so each entry reflects one draw only.
      EXPECT_EQ(animation.serialize("").empty(), !written.back()) << "draw " << i;
    }
    EXPECT_EQ(written, c.written);
  }
}

TEST_F(AnimationTest, SetSpriteRestartsTheFramesButNotTheSlowdownCount) {
  zp::Sprite first(3);
  fill(first, 3);
  first.setLabel("first");
  zp::Sprite second(3);
  fill(second, 3);
  second.setSlowdown(2);
  second.setLabel("second");

  zp::Animation animation;
  animation.setSprite(&first);
  EXPECT_EQ(animation.getName(), "first");
  animation.setIndex(2);
  animation.setSlowdownCount(1);
  animation.setSprite(&second);
  EXPECT_EQ(animation.getSprite(), &second);
  EXPECT_EQ(animation.getName(), "second");
  // The new sprite starts at frame 0, but the slowdown count 1 is kept.
  EXPECT_EQ(animation.getIndex(), 0);
  EXPECT_EQ(animation.getSlowdownCount(), 1);
  // The first frame has already waited one draw of its two.
  EXPECT_EQ(shown(animation, 5), (std::vector<int>{0, 1, 1, 2, 2}));
}

TEST_F(AnimationTest, IndexOutsideTheSpriteDrawsNothingAndWraps) {
  zp::Sprite sprite(2);
  fill(sprite, 2);
  zp::Animation animation;
  animation.setSprite(&sprite);
  animation.setIndex(5);
  // Index 5 is past the two frames: nothing is drawn, no failure is reported, and the index wraps
  // to 0.
  EXPECT_EQ(animation.draw(zp::Vector(1, 1)), 0);
  EXPECT_EQ(animation.getIndex(), 0);
}

TEST_F(AnimationTest, BoxIsCentredOnTheSprite) {
  zp::Sprite sprite(1);
  sprite.setWidth(5);
  sprite.setHeight(3);
  sprite.setLabel("wide");
  zp::Animation animation;
  animation.setSprite(&sprite);
  // The box is centred on the origin: a 5 by 3 sprite has its corner at (-2.5, -1.5).
  EXPECT_EQ(animation.getBox(), zp::Box(zp::Vector(-2.5f, -1.5f), 5, 3));

  animation.setSprite(nullptr);
  EXPECT_EQ(animation.getSprite(), nullptr);
  // Removing the sprite keeps its name.
  EXPECT_EQ(animation.getName(), "wide");
  // Without a sprite the box falls back to a 0.99 square with its corner at (-0.5, -0.5).
  EXPECT_EQ(animation.getBox(), zp::Box(zp::Vector(-0.5f, -0.5f), 0.99f, 0.99f));
}

}  // namespace
