/*
 * Tests the splash sequence: a Splash whose lettering slides in from the right and stops, then a
 * SplashZephel that rises, lands, changes its look and ends the game loop. SplashTest drives both
 * parts by hand, sending each step event through the GameManager and then updating the world, so
 * positions and removals can be checked after every pass. SplashRunTest starts the GameManager
 * headless, with config and log files passed through environment variables, and runs zp::splash()
 * in the real loop. Every test checks that a key, the ninetieth pass or an outside stop ends the
 * splash with no object left.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include <zephel/core/Config.h>
#include <zephel/core/GameManager.h>
#include <zephel/core/LogManager.h>
#include <zephel/core/ObjectListIterator.h>
#include <zephel/events/EventKeyboard.h>
#include <zephel/events/EventStep.h>
#include <zephel/graphics/Sprite.h>
#include <zephel/input/InputManager.h>
#include <zephel/splash/Splash.h>
#include <zephel/splash/SplashZephel.h>
#include <zephel/world/WorldManager.h>
#include "WorldFixture.h"

namespace {

// Walks every object the world returns for getAllObjects(true) and gives the first whose type
// matches, or nullptr. The tests use it to check whether a part exists yet and whether an update
// has removed it.
zp::Object* firstOfType(const std::string& type) {
  zp::ObjectList all = zp::WorldManager::getInstance().getAllObjects(true);
  zp::ObjectListIterator li(&all);
  for (li.first(); !li.isDone(); li.next())
    if (li.currentObject()->getType() == type) return li.currentObject();
  return nullptr;
}

}  // namespace

// The splash's objects driven step by step, as the loop would drive them.
class SplashTest : public zp_test::WorldFixture {
 protected:
  // The step event goes through the GameManager as the loop sends it. The world update that
  // follows removes objects that were marked for deletion, which is what lets the tests see a part
  // gone after a step.
  void step() {
    zp::EventStep step_event(step_count++);
    zp::GameManager::getInstance().onEvent(&step_event);
    zp::WorldManager::getInstance().update();
  }
  // A space press goes through the InputManager, as a real key would, so the splash's parts
  // receive it by the same route.
  void pressKey() {
    zp::EventKeyboard key;
    key.setKey(zp::Keyboard::SPACE);
    key.setKeyboardAction(zp::Keyboard::KEY_PRESSED);
    zp::InputManager::getInstance().onEvent(&key);
  }
  // The count the next step event carries. It starts at 0 and is post-incremented, so pass 1 sends
  // count 0.
  int step_count = 0;
};

TEST_F(SplashTest, TheNameSlidesInFromTheRightAndStops) {
  auto* p_splash = new zp::Splash;
  // The 47 x 8 lettering starts centred at x 80 + 47 / 2 = 103.5 and moves -74.5 / 16, about
  // -4.656, on each step.
  EXPECT_EQ(p_splash->getBox().getHorizontal(), 47);
  EXPECT_EQ(p_splash->getBox().getVertical(), 8);
  EXPECT_EQ(p_splash->getPosition(), zp::Vector(80 + 23.5f, 12));
  EXPECT_FLOAT_EQ(p_splash->getVelocity().getX(), -74.5f / 16);
  EXPECT_EQ(p_splash->getSolidness(), zp::SPECTRAL);
  zp::Animation animation = p_splash->getAnimation();
  EXPECT_EQ(animation.getSlowdownCount(), -1);
  ASSERT_NE(animation.getSprite(), nullptr);
  EXPECT_EQ(animation.getSprite()->getFrameCount(), 2);
  EXPECT_EQ(animation.getSprite()->getColor(), zp::GREEN);
  EXPECT_EQ(animation.getSprite()->getLabel(), "splash");

  // Passes 1 to 14 each move the name once. No insect exists before the slide stops.
  for (int pass = 1; pass < 15; pass++) step();
  EXPECT_EQ(firstOfType("SplashZephel"), nullptr);
  const float before = p_splash->getPosition().getX();
  step();
  // The fifteenth step stops it before its fifteenth move and changes the lettering.
  EXPECT_EQ(p_splash->getPosition().getX(), before);
  // Worked through: 103.5 - 14 * 4.65625 = 38.3125, so the insect's landing point expected below
  // is (62.3125, 13).
  EXPECT_NEAR(before, 103.5f - 14 * 74.5f / 16, 1e-3);
  EXPECT_EQ(p_splash->getAnimation().getIndex(), 1);
  auto* p_insect = dynamic_cast<zp::SplashZephel*>(firstOfType("SplashZephel"));
  ASSERT_NE(p_insect, nullptr);
  EXPECT_EQ(p_insect->getLandingPosition(), zp::Vector(before + 24, 13));
}

// The insect's timeline after the name stops. Pass 15 creates it blue and 11 x 7, below y 24. It
// reaches its landing y and halts by pass 59. Pass 60 turns it into a green 9 x 6 frame one column
// left. Pass 90 sets game over and removes both parts.
TEST_F(SplashTest, TheInsectRisesLandsAndEndsTheSplashAtPass90) {
  new zp::Splash;
  for (int pass = 1; pass <= 15; pass++) step();
  auto* p_insect = dynamic_cast<zp::SplashZephel*>(firstOfType("SplashZephel"));
  ASSERT_NE(p_insect, nullptr);
  const zp::Vector landing = p_insect->getLandingPosition();
  EXPECT_EQ(p_insect->getBox().getHorizontal(), 11);
  EXPECT_EQ(p_insect->getBox().getVertical(), 7);
  EXPECT_EQ(p_insect->getAnimation().getSprite()->getColor(), zp::BLUE);
  EXPECT_GT(p_insect->getPosition().getY(), 24);

  for (int pass = 16; pass <= 59; pass++) step();
  EXPECT_NEAR(p_insect->getPosition().getY(), landing.getY(), 1e-3);
  EXPECT_EQ(p_insect->getVelocity(), zp::Vector(0, 0));
  EXPECT_EQ(p_insect->getBox().getHorizontal(), 11);
  // Pass 60 is the step that changes the insect's box, colour and x.
  step();
  EXPECT_EQ(p_insect->getBox().getHorizontal(), 9);
  EXPECT_EQ(p_insect->getBox().getVertical(), 6);
  EXPECT_EQ(p_insect->getAnimation().getSprite()->getColor(), zp::GREEN);
  EXPECT_EQ(p_insect->getAnimation().getIndex(), 0);
  EXPECT_NEAR(p_insect->getPosition().getX(), landing.getX() - 1, 1e-3);

  // Passes 61 to 89 leave the game running; only the ninetieth ends it.
  for (int pass = 61; pass <= 89; pass++) step();
  EXPECT_FALSE(zp::GameManager::getInstance().getGameOver());
  step();
  EXPECT_TRUE(zp::GameManager::getInstance().getGameOver());
  EXPECT_EQ(firstOfType("Splash"), nullptr);
  EXPECT_EQ(firstOfType("SplashZephel"), nullptr);
}

TEST_F(SplashTest, AKeyDuringTheSlideEndsItWithoutAnInsect) {
  new zp::Splash;
  for (int pass = 1; pass <= 5; pass++) step();
  // At pass 5 the name is still sliding. The key sets game over at once, and the next step's
  // update removes the name before any insect is made.
  pressKey();
  EXPECT_TRUE(zp::GameManager::getInstance().getGameOver());
  step();
  EXPECT_EQ(firstOfType("Splash"), nullptr);
  EXPECT_EQ(firstOfType("SplashZephel"), nullptr);
}

TEST_F(SplashTest, AKeyEndsTheInsectToo) {
  new zp::Splash;
  for (int pass = 1; pass <= 30; pass++) step();
  ASSERT_NE(firstOfType("SplashZephel"), nullptr);
  // By pass 30 both parts exist. A world update alone, with no step, is enough to remove them
  // after the key.
  pressKey();
  zp::WorldManager::getInstance().update();
  EXPECT_TRUE(zp::GameManager::getInstance().getGameOver());
  EXPECT_EQ(firstOfType("Splash"), nullptr);
  EXPECT_EQ(firstOfType("SplashZephel"), nullptr);
}

// The name leaves a key to others (0), the insect takes it (1); either way the
// key ends the splash and the part goes.
TEST_F(SplashTest, AKeyEndsEachPartWithItsOwnResult) {
  // type is what firstOfType looks for afterwards, make builds the part, and result is the value
  // eventHandler must return for that key action.
  struct Case {
    const char* type;
    std::function<zp::Object*()> make;
    zp::Keyboard::Action action;
    int result;
  };
  const Case cases[] = {
      {"Splash", [] { return new zp::Splash; }, zp::Keyboard::KEY_PRESSED, 0},
      {"Splash", [] { return new zp::Splash; }, zp::Keyboard::KEY_RELEASED, 0},
      {"SplashZephel", [] { return new zp::SplashZephel(zp::Vector(40, 13)); }, zp::Keyboard::KEY_PRESSED, 1},
      {"SplashZephel", [] { return new zp::SplashZephel(zp::Vector(40, 13)); }, zp::Keyboard::KEY_RELEASED, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + (c.action == zp::Keyboard::KEY_PRESSED ? " pressed" : " released"));
    // Cleared for each case, so each key is shown to set game over by itself.
    zp::GameManager::getInstance().setGameOver(false);
    zp::Object* p_part = c.make();
    zp::EventKeyboard key;
    key.setKey(zp::Keyboard::SPACE);
    key.setKeyboardAction(c.action);
    // The part's handler is called directly, bypassing the InputManager.
    EXPECT_EQ(p_part->eventHandler(&key), c.result);
    EXPECT_TRUE(zp::GameManager::getInstance().getGameOver());
    // The part marked itself for deletion; this update removes it.
    zp::WorldManager::getInstance().update();
    EXPECT_EQ(firstOfType(c.type), nullptr);
  }
  // Left false for the tests that run after this one.
  zp::GameManager::getInstance().setGameOver(false);
}

TEST_F(SplashTest, ATinyFrameTimeDoesNotDivideByZero) {
  // With frame_time set to 1, the step count the splash derives its velocity from must not reach
  // zero. The config is reset afterwards so later tests get the defaults.
  zp::Config::getInstance().loadConfig("frame_time:1,");
  auto* p_splash = new zp::Splash;
  EXPECT_TRUE(std::isfinite(p_splash->getVelocity().getX()));
  EXPECT_LT(p_splash->getVelocity().getX(), 0);
  zp::Config::getInstance().reset();
}

// Without a started GameManager, zp::splash() returns -1 rather than running.
TEST(Splash, RefusesToRunBeforeTheGameManager) { EXPECT_EQ(zp::splash(), -1); }

// The whole splash in the real loop, headless, on a fast frame.
class SplashRunTest : public zp_test::LogCapture {
 protected:
  void SetUp() override {
    // LogCapture's TearDown runs straight after its SetUp, so TearDown below does not call it
    // again.
    LogCapture::SetUp();
    LogCapture::TearDown();
    config_path = zp_test::tempDir() + "/splash-config.txt";
    // headless runs the loop without a display, and frame_time:2 keeps the ninety passes short.
    std::ofstream(config_path) << "headless:true,\nframe_time:2,\n";
    setenv("ZEPHEL_CONFIG", config_path.c_str(), 1);
    setenv("ZEPHEL_LOG", log_path.c_str(), 1);
    ASSERT_EQ(zp::GameManager::getInstance().startUp(), 0);
    // Flushing each message keeps the log file current when logged() reads it.
    zp::LogManager::getInstance().setFlush(true);
    zp::LogManager::getInstance().setLogLevel(10);
  }
  void TearDown() override {
    zp::GameManager::getInstance().shutDown();
    unsetenv("ZEPHEL_CONFIG");
    unsetenv("ZEPHEL_LOG");
  }
  std::string config_path;
};

// A complete run lasts exactly ninety passes, logs its start and finish, and leaves no object in
// the world.
TEST_F(SplashRunTest, RunsNinetyPassesAndCleansUp) {
  EXPECT_EQ(zp::splash(), 0);
  EXPECT_EQ(zp::GameManager::getInstance().getStepCount(), 90);
  EXPECT_TRUE(logged("splash(): Started."));
  EXPECT_TRUE(logged("splash(): Finished."));
  EXPECT_EQ(zp::WorldManager::getInstance().getAllObjects(true).getCount(), 0);
}

// Ends the loop from outside, as closing the window does.
class Closer : public zp::Object {
 public:
  // SPECTRAL keeps it out of collisions; only step events reach it.
  explicit Closer(int at_step) : at(at_step) {
    setSolidness(zp::SPECTRAL);
    registerInterest(zp::STEP_EVENT);
  }
  // At the chosen step it ends the loop and marks itself for deletion, so it leaves nothing
  // behind. It returns 1 for every event.
  int eventHandler(const zp::Event* p_event) override {
    const auto* p_step = dynamic_cast<const zp::EventStep*>(p_event);
    if (p_step != nullptr && p_step->getStepCount() == at) {
      zp::GameManager::getInstance().setGameOver(true);
      zp::WorldManager::getInstance().markForDelete(this);
    }
    return 1;
  }
  int at;
};

TEST_F(SplashRunTest, ALoopEndedFromOutsideLeavesNothingBehind) {
  new Closer(40);
  EXPECT_EQ(zp::splash(), 0);
  // Counts start at 0, so the step numbered 40 is the 41st pass, and the count reads 41 after it.
  EXPECT_EQ(zp::GameManager::getInstance().getStepCount(), 41);
  // The next loop must not carry on the splash's timeline.
  new Closer(60);
  // Ending at 61 shows this loop counted again from 0, not on from the splash's 41.
  zp::GameManager::getInstance().run();
  EXPECT_EQ(zp::GameManager::getInstance().getStepCount(), 61);
  EXPECT_EQ(zp::WorldManager::getInstance().getAllObjects(true).getCount(), 0);
}
