/*
 * Checks that the game's sprite and sound loaders register each asset under its label in the
 * resource manager, and that a directory without the asset files is reported in the log while
 * loading goes on. Before each test the fixture moves into the staged run directory and starts the
 * resource manager, and afterwards it shuts the manager down.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include <zephel/graphics/Sprite.h>
#include <zephel/resources/ResourceManager.h>
#include "LogCapture.h"
#include "assets.h"

// The game's own assets, from the staged run directory, under their labels.
class GameResourcesTest : public zp_test::LogCapture {
 protected:
  // The working directory has to change before any load, because the loaders open assets by
  // relative paths such as 'sprites/game-start.txt'.
  void SetUp() override {
    LogCapture::SetUp();
    ASSERT_NE(std::getenv("ZP_RUN_DIR"), nullptr);
    ASSERT_EQ(chdir(std::getenv("ZP_RUN_DIR")), 0);
    ASSERT_EQ(zp::ResourceManager::getInstance().startUp(), 0);
  }
  void TearDown() override {
    zp::ResourceManager::getInstance().shutDown();
    LogCapture::TearDown();
  }
};

TEST_F(GameResourcesTest, RegistersTwelveSpritesFiveSoundsAndTheMusic) {
  loadGameSprites();
  loadGameSounds();
  zp::ResourceManager& resource_manager = zp::ResourceManager::getInstance();
  for (const char* label : {"game-start", "game-over", "cursor-default", "cursor-hover", "bin", "item-apple",
                            "item-bread", "item-carrot", "item-cheese", "item-egg", "item-fish", "item-milk"}) {
    zp::Sprite* p_sprite = resource_manager.getSprite(label);
    ASSERT_NE(p_sprite, nullptr) << label;
    EXPECT_EQ(p_sprite->getLabel(), label);
    EXPECT_TRUE(logged(std::string("RM::loadSprite(): Sprite '") + label + "' loaded."));
  }
  for (const char* label : {"drop-bag", "drop-empty", "order-fail", "order-success", "pickup"}) {
    zp::Sound* p_sound = resource_manager.getSound(label);
    ASSERT_NE(p_sound, nullptr) << label;
    EXPECT_EQ(p_sound->getLabel(), label);
  }
  ASSERT_NE(resource_manager.getMusic("main-music"), nullptr);
  // Music is kept apart from sounds: the label 'main-music' is found through getMusic but not
  // through getSound.
  EXPECT_EQ(resource_manager.getSound("main-music"), nullptr);
}

TEST_F(GameResourcesTest, AMissingFileIsReportedAndTheRestStillLoads) {
  // A temporary directory without the assets makes each open fail. Error lines for a sprite, a
  // sound and the music, and a 'not loaded' line for another sprite, show that one failure does
  // not stop the rest.
  ASSERT_EQ(chdir(zp_test::tempDir().c_str()), 0);
  loadGameSprites();
  loadGameSounds();
  EXPECT_TRUE(logged("RM::loadSprite(): Error! Cannot open file 'sprites/game-start.txt'."));
  EXPECT_TRUE(logged("RM::loadSprite(): Sprite 'item-milk' not loaded."));
  EXPECT_TRUE(logged("RM::loadSound(): Error! Cannot load sound from file 'sounds/pickup.wav'."));
  EXPECT_TRUE(logged("RM::loadmusic(): Error! Cannot load music from file 'sounds/main-music.wav'."));
}
