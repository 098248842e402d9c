// An animation written as its three items and read back, with the sprite
// looked up by name; and counters a record can push to the limits of int.
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <zephel/core/Config.h>
#include <zephel/graphics/Animation.h>
#include <zephel/graphics/Frame.h>
#include <zephel/graphics/Sprite.h>
#include <zephel/resources/ResourceManager.h>
#include "LogCapture.h"

namespace {

using Lines = std::vector<std::string>;

// Loads the apple sprite into a headless resource manager before each test and hides the log lines
// written during that loading.
class AnimationSerializeTest : public zp_test::LogCapture {
 protected:
  void SetUp() override {
    LogCapture::SetUp();
    zp::Config::getInstance().loadConfig("headless:true,");
    ASSERT_EQ(zp::ResourceManager::getInstance().startUp(), 0);
    // The assets are found through the ZP_SOURCE_DIR environment variable; without it the setup
    // fails here.
    const char* source_dir = std::getenv("ZP_SOURCE_DIR");
    ASSERT_NE(source_dir, nullptr);
    ASSERT_EQ(zp::ResourceManager::getInstance().loadSprite(std::string(source_dir) + "/assets/sprites/item-apple.txt",
                                                            "apple"),
              0);
    // Counted after loading, so messages() leaves out whatever the loading logged.
    skipped = LogCapture::messages().size();
  }
  void TearDown() override {
    // The manager is shut down before the log capture ends, so any messages written at shutdown
    // are still captured.
    zp::ResourceManager::getInstance().shutDown();
    LogCapture::TearDown();
  }

  // The messages written since the sprite was loaded.
  Lines messages() const {
    Lines all = LogCapture::messages();
    // Skips the first skipped lines; if the log had fewer lines than that, the begin iterator
    // would move past the end.
    return Lines(all.begin() + static_cast<long>(skipped), all.end());
  }

  std::size_t skipped = 0;
};

TEST_F(AnimationSerializeTest, WritesItsThreeItemsOnlyWhenSelectedOrChanged) {
  zp::Animation animation;
  // "ALL" writes all three items even when nothing has changed, and writing clears the modified
  // mark.
  EXPECT_EQ(animation.serialize("ALL"), "sprite_name:,sprite_index:0,sprite_slowdown_count:0,");
  EXPECT_FALSE(animation.isModified());
  // An empty selection writes only what has changed since the last write, which here is nothing.
  EXPECT_EQ(animation.serialize(""), "");
  EXPECT_EQ(animation.serialize("POSITION,"), "");
  // Naming ANIMATION in the list selects the three items, whatever else the list holds.
  EXPECT_EQ(animation.serialize("TYPE,ANIMATION,"), "sprite_name:,sprite_index:0,sprite_slowdown_count:0,");

  animation.setSprite(zp::ResourceManager::getInstance().getSprite("apple"));
  animation.setSlowdownCount(-1);
  // A change to any one item writes all three together, with the index still 0.
  EXPECT_EQ(animation.serialize(""), "sprite_name:apple,sprite_index:0,sprite_slowdown_count:-1,");
  // The previous call cleared the mark, so there is nothing new to write.
  EXPECT_EQ(animation.serialize(""), "");
  EXPECT_EQ(messages(), Lines{});
}

TEST_F(AnimationSerializeTest, ReadingSetsTheSpriteBeforeTheIndex) {
  zp::Sprite other(1);
  other.setLabel("other");
  zp::Animation animation;
  animation.setSprite(&other);
  // Clears the mark that setSprite set, so the isModified below can only come from deserialize.
  animation.serialize("ALL");

  // The sprite must be set before the index: setting a sprite restarts it at frame 0, so applying
  // the index first would lose the 3.
  EXPECT_EQ(animation.deserialize("sprite_name:apple,sprite_index:3,sprite_slowdown_count:2,"), 0);
  EXPECT_EQ(animation.getSprite(), zp::ResourceManager::getInstance().getSprite("apple"));
  EXPECT_EQ(animation.getName(), "apple");
  EXPECT_EQ(animation.getIndex(), 3);
  EXPECT_EQ(animation.getSlowdownCount(), 2);
  EXPECT_TRUE(animation.isModified());

  // A sprite again, without an index: the change starts it from frame 0.
  animation.deserialize("sprite_name:apple,");
  EXPECT_EQ(animation.getIndex(), 0);
  EXPECT_EQ(messages(), Lines{});
}

TEST_F(AnimationSerializeTest, ASpriteThatIsNotLoadedKeepsTheOldSpriteButTakesTheName) {
  zp::Animation animation;
  animation.setSprite(zp::ResourceManager::getInstance().getSprite("apple"));
  animation.setIndex(4);
  animation.serialize("ALL");
  // No sprite named "ghost" is loaded: the old sprite and frame 4 stay, the name changes, and the
  // change still marks the animation modified.
  animation.deserialize("sprite_name:ghost,");
  EXPECT_EQ(animation.getSprite(), zp::ResourceManager::getInstance().getSprite("apple"));
  EXPECT_EQ(animation.getName(), "ghost");
  EXPECT_EQ(animation.getIndex(), 4);
  EXPECT_TRUE(animation.isModified());
  EXPECT_EQ(messages(), (Lines{"RM::getSprite(): Warning! Sprite 'ghost' not found.",
                               "Animation::Match(): Sprite 'ghost' not found"}));
}

// A record may set either counter to the largest int; drawing must then wrap
// to the first frame rather than overflow.
TEST_F(AnimationSerializeTest, CountersAtTheLimitOfIntStartAgainWhenDrawn) {
  zp::Sprite sprite(3);
  sprite.setWidth(1);
  sprite.setHeight(1);
  for (char c : std::string("abc")) sprite.addFrame(zp::Frame(1, 1, std::string(1, c)));
  sprite.setSlowdown(2);
  sprite.setLabel("abc");

  zp::Animation animation;
  animation.setSprite(&sprite);
  // Both counters are set to INT_MAX, so a plain increment on the next draw would overflow.
  animation.deserialize("sprite_index:2147483647,sprite_slowdown_count:2147483647,");
  ASSERT_EQ(animation.getIndex(), INT_MAX);
  animation.draw(zp::Vector(1, 1));
  // Sprite slowdown 2 and slowdown count INT_MAX: the draw restarts both counters at 0 instead of
  // going past INT_MAX.
  EXPECT_EQ(animation.getIndex(), 0);
  EXPECT_EQ(animation.getSlowdownCount(), 0);

  // A number too large for int is clamped to INT_MAX, not wrapped or refused.
  animation.deserialize("sprite_index:99999999999,sprite_slowdown_count:0,");
  ASSERT_EQ(animation.getIndex(), INT_MAX);
  animation.draw(zp::Vector(1, 1));
  EXPECT_EQ(animation.getIndex(), INT_MAX);
  // With the slowdown count at 0 the frame is kept for one more draw, so the index is still
  // INT_MAX and the count is 1.
  EXPECT_EQ(animation.getSlowdownCount(), 1);
  animation.draw(zp::Vector(1, 1));
  // The second draw reaches slowdown 2, and the index past INT_MAX wraps to frame 0.
  EXPECT_EQ(animation.getIndex(), 0);
}

TEST_F(AnimationSerializeTest, ASpriteNameIsAnyUtf8AndIsRefusedOtherwise) {
  zp::Sprite sprite(1);
  sprite.setLabel("Жук: 漢字");
  zp::Animation sender;
  sender.setSprite(&sprite);
  const std::string record = sender.serialize("ALL");
  // Only the colon and the space are percent-escaped, since the record uses ':' and ',' as
  // separators; the UTF-8 bytes are written as they are.
  EXPECT_EQ(record, "sprite_name:Жук%3A%20漢字,sprite_index:0,sprite_slowdown_count:0,");
  zp::Animation receiver;
  receiver.deserialize(record);
  EXPECT_EQ(receiver.getName(), "Жук: 漢字");

  // A name that is not UTF-8 is refused with the byte offset; the name read before is kept.
  receiver.deserialize("sprite_name:\x80x,");
  EXPECT_EQ(receiver.getName(), "Жук: 漢字");
  EXPECT_EQ(messages(), (Lines{"RM::getSprite(): Warning! Sprite 'Жук: 漢字' not found.",
                               "Animation::Match(): Sprite 'Жук: 漢字' not found",
                               "Animation::deserialize(): Warning! sprite_name is not UTF-8 at byte 0. Ignored."}));
}

}  // namespace
