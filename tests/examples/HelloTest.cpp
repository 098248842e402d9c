// hello driven headless: the hero walks on key events, walls stop it, the
// puddle splashes without stopping it, the view object counts what it walked,
// the name line takes the characters typed.
#include <gtest/gtest.h>

#include "ExampleFixture.h"
#include "Hero.h"
#include "NameTag.h"
#include "Room.h"

namespace {

class Hello : public zp_test::ExampleFixture {
 protected:
  Hello() : ExampleFixture("hello") {}
  void SetUp() override {
    ExampleFixture::SetUp();
    ASSERT_EQ(loadHelloAssets(), 0);
    p_hero = buildRoom();
    step();
  }
  void walk(int k, int times) {
    for (int i = 0; i < times; i++) key(k);
  }
  int stepsShown() const { return view(STEPS_LABEL)->getValue(); }
  // Characters as the input manager delivers what is typed, then a pass.
  void type(const std::u32string& characters) {
    for (char32_t c : characters) {
      zp::EventText typed(c);
      zp::InputManager::getInstance().onEvent(&typed);
    }
    step();
  }
  static std::string name() { return dynamic_cast<NameTag*>(firstOfType("NameTag"))->getName(); }

  Hero* p_hero = nullptr;
};

TEST_F(Hello, TheOuterWallStopsTheHeroAndOnlyWalkedCellsAreCounted) {
  ASSERT_EQ(p_hero->getPosition(), zp::Vector(20, 8));
  walk(zp::Keyboard::LEFTARROW, 15);
  // Nine cells to the cell beside the wall at column 10; six presses bump.
  EXPECT_EQ(p_hero->getPosition(), zp::Vector(ROOM_LEFT + 1, 8));
  EXPECT_EQ(p_hero->getSteps(), 9);
  EXPECT_EQ(stepsShown(), 9);
  EXPECT_TRUE(soundPlaying("bump"));
}

TEST_F(Hello, EveryWallStopsTheHeroOnTheCellBesideIt) {
  const struct {
    int key;
    zp::Vector stop;
  } cases[] = {
      {zp::Keyboard::UPARROW, zp::Vector(20, ROOM_TOP + 1)},
      {zp::Keyboard::RIGHTARROW, zp::Vector(PARTITION_X - 1, ROOM_TOP + 1)},
      {zp::Keyboard::DOWNARROW, zp::Vector(PARTITION_X - 1, ROOM_BOTTOM - 1)},
      {zp::Keyboard::RIGHTARROW, zp::Vector(ROOM_RIGHT - 1, ROOM_BOTTOM - 1)},
  };
  for (const auto& c : cases) {
    walk(c.key, 40);
    EXPECT_EQ(p_hero->getPosition(), c.stop) << "key " << c.key;
  }
}

TEST_F(Hello, ThePuddleSplashesButLetsTheHeroThrough) {
  walk(zp::Keyboard::DOWNARROW, 7);
  ASSERT_EQ(p_hero->getPosition(), zp::Vector(20, 15));
  walk(zp::Keyboard::RIGHTARROW, 7);
  EXPECT_FALSE(logged("Hero::collide(): Splash! Into the puddle at (27, 15)."));
  walk(zp::Keyboard::RIGHTARROW, 1);
  EXPECT_TRUE(logged("Hero::collide(): Splash! Into the puddle at (28, 15)."));
  EXPECT_TRUE(soundPlaying("splash"));
  // Through all five cells and out the other side.
  walk(zp::Keyboard::RIGHTARROW, 5);
  EXPECT_EQ(p_hero->getPosition(), zp::Vector(33, 15));
  EXPECT_EQ(countLogged("Hero::collide(): Splash! Into the puddle at (32, 15)."), 1);
  EXPECT_FALSE(logged("Hero::collide(): Splash! Into the puddle at (33, 15)."));
  EXPECT_EQ(stepsShown(), 20);
}

TEST_F(Hello, AHeldKeyWalksEveryFourthStep) {
  key(zp::Keyboard::RIGHTARROW);
  for (int i = 0; i < 11; i++) key(zp::Keyboard::RIGHTARROW, zp::Keyboard::KEY_DOWN);
  EXPECT_EQ(p_hero->getPosition(), zp::Vector(23, 8));
  EXPECT_EQ(stepsShown(), 3);
  // Released, it holds no more.
  key(zp::Keyboard::RIGHTARROW, zp::Keyboard::KEY_RELEASED);
  for (int i = 0; i < 8; i++) key(zp::Keyboard::RIGHTARROW, zp::Keyboard::KEY_DOWN);
  EXPECT_EQ(p_hero->getPosition(), zp::Vector(23, 8));
}

TEST_F(Hello, AKeyHeldForAnotherWindowDoesNotWalk) {
  // Seen held without a press in this window: pressed for another one.
  for (int i = 0; i < 12; i++) key(zp::Keyboard::DOWNARROW, zp::Keyboard::KEY_DOWN);
  EXPECT_EQ(p_hero->getPosition(), zp::Vector(20, 8));
  EXPECT_EQ(stepsShown(), 0);
  key(zp::Keyboard::ESCAPE, zp::Keyboard::KEY_DOWN);
  EXPECT_FALSE(zp::GameManager::getInstance().getGameOver());
}

TEST_F(Hello, TheNameLineTakesWhatIsTypedAndBackspaceTakesItBack) {
  ASSERT_NE(firstOfType("NameTag"), nullptr);
  EXPECT_EQ(name(), "");
  type(U"Zo\u00EB \u0416");
  EXPECT_EQ(name(), "Zo\xC3\xAB \xD0\x96");
  key(zp::Keyboard::BACKSPACE);
  key(zp::Keyboard::BACKSPACE, zp::Keyboard::KEY_DOWN);
  key(zp::Keyboard::BACKSPACE, zp::Keyboard::KEY_RELEASED);
  EXPECT_EQ(name(), "Zo\xC3\xAB ") << "one press, one character";
  for (int i = 0; i < 6; i++) key(zp::Keyboard::BACKSPACE);
  EXPECT_EQ(name(), "");
  // Typing walks nobody: the letters are no arrows.
  EXPECT_EQ(p_hero->getPosition(), zp::Vector(20, 8));
}

TEST_F(Hello, TheNameIsDrawnBelowTheRoomAsTyped) {
  type(U"Zo\u00EB \u6F22");
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  display.presentFrame();  // headless: keeps the frame's cells, and says -1 as every drawing call does
  // From the room's left corner, on the row below its bottom wall; the wide
  // character takes two cells, the cursor comes after it.
  const std::u32string expected = U"Name: Zo\u00EB \u6F22";
  for (size_t i = 0; i < expected.size(); i++) {
    zp::ScreenCell cell;
    ASSERT_TRUE(display.getScreenCell(ROOM_LEFT + static_cast<int>(i), ROOM_BOTTOM + 1, cell));
    EXPECT_EQ(cell.ch, expected[i]) << i;
  }
  zp::ScreenCell tail;
  ASSERT_TRUE(display.getScreenCell(ROOM_LEFT + 11, ROOM_BOTTOM + 1, tail));
  EXPECT_TRUE(tail.wide_tail);
  zp::ScreenCell cursor;
  ASSERT_TRUE(display.getScreenCell(ROOM_LEFT + 12, ROOM_BOTTOM + 1, cursor));
  EXPECT_EQ(cursor.ch, U'_');
}

TEST_F(Hello, TheNameStopsAtItsTwentyCellsAndAWideCharacterTakesTwo) {
  type(U"abcdefghijklmnopqr");  // 18 cells
  type(U"\u6F22");               // two more: 20
  EXPECT_EQ(name(), "abcdefghijklmnopqr\xE6\xBC\xA2");
  type(U"s\u6F22");
  EXPECT_EQ(name(), "abcdefghijklmnopqr\xE6\xBC\xA2") << "nothing more fits";
  key(zp::Keyboard::BACKSPACE);
  // Two cells left: s takes one, the wide one finds no room, t takes the last.
  type(U"s\u6F22t");
  EXPECT_EQ(name(), "abcdefghijklmnopqrst");
}

TEST_F(Hello, EscapeEndsTheGame) {
  key(zp::Keyboard::SPACE);
  EXPECT_FALSE(zp::GameManager::getInstance().getGameOver());
  key(zp::Keyboard::ESCAPE);
  EXPECT_TRUE(zp::GameManager::getInstance().getGameOver());
}

}  // namespace
