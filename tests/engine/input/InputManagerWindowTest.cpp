// The input manager on a real window, driven by real X input (XTest) on an X
// server of each test's own: keys pressed, released and held, the held-key
// scan, the characters typed, the pointer and its buttons, the order within a
// pass, and closing.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <zephel/core/GameManager.h>
#include <zephel/core/LogManager.h>
#include <zephel/events/EventKeyboard.h>
#include <zephel/events/EventMouse.h>
#include <zephel/events/EventStep.h>
#include <zephel/events/EventText.h>
#include <zephel/graphics/DisplayManager.h>
#include <zephel/input/InputManager.h>
#include <zephel/world/WorldManager.h>
#include "InputRecorder.h"
#include "Spawn.h"
#include "WindowFixture.h"
#include "WorldFixture.h"
#include "XInput.h"

namespace {

using zp_test::InputRecord;
using zp_test::keyRecord;
using zp_test::mouseRecord;
using zp_test::textRecord;
using Records = std::vector<InputRecord>;

namespace K = zp::Keyboard;
namespace M = zp::Mouse;

// A window pixel in cells, with the default geometry of 12.8 x 32 pixels a cell.
zp::Vector cells(int pixel_x, int pixel_y) {
  return zp::Vector(static_cast<float>(pixel_x) / 12.8f, static_cast<float>(pixel_y) / 32.0f);
}

class InputManagerWindowTest : public zp_test::WindowFixture {
 protected:
  void SetUp() override {
    ASSERT_EQ(zp_test::startPrivateXServer(), "");
    zp_test::WindowFixture::SetUp();
    if (HasFatalFailure()) return;
    zp::WorldManager& world = zp::WorldManager::getInstance();
    ASSERT_EQ(world.startUp(), 0);
    world.setBoundary(zp::Box(zp::Vector(0, 0), 80, 24));
    world.setView(zp::Box(zp::Vector(0, 0), 80, 24));
    ASSERT_EQ(input().startUp(), 0);

    p_x = std::make_unique<zp_test::XInput>(zp::DisplayManager::getInstance().peekWindow()->getSystemHandle());
    ASSERT_TRUE(p_x->ok());
    ASSERT_TRUE(p_x->focus());
    p_recorder = new zp_test::InputRecorder();
    // What showing and focusing the window queued is not part of any test.
    p_x->settle(150);
    input().getInput();
    p_recorder->take();
    zp::GameManager::getInstance().setGameOver(false);
  }

  void TearDown() override {
    p_x.reset();
    if (input().isStarted()) input().shutDown();
    zp::WorldManager& world = zp::WorldManager::getInstance();
    if (world.isStarted()) world.shutDown();
    zp_test::WindowFixture::TearDown();
  }

  static zp::InputManager& input() { return zp::InputManager::getInstance(); }

  // Lets the X server deliver what was sent, then runs one input pass and
  // returns what the recorder received in it.
  Records pass(int settle_ms = 80) {
    p_x->settle(settle_ms);
    input().getInput();
    return p_recorder->take();
  }

  zp_test::XInput& x() { return *p_x; }

  std::unique_ptr<zp_test::XInput> p_x;
  zp_test::InputRecorder* p_recorder = nullptr;
};

TEST_F(InputManagerWindowTest, AKeyPressedAndReleasedWithinOnePassIsNotHeld) {
  ASSERT_TRUE(x().tap("space"));
  EXPECT_EQ(pass(), (Records{keyRecord(K::KEY_PRESSED, K::SPACE), keyRecord(K::KEY_RELEASED, K::SPACE)}));
  EXPECT_EQ(pass(), Records{});
}

TEST_F(InputManagerWindowTest, AKeyHeldOverThreePassesIsPressedOnceAndDownInEachPass) {
  ASSERT_TRUE(x().keyDown("a"));
  EXPECT_EQ(pass(), (Records{keyRecord(K::KEY_PRESSED, K::A), keyRecord(K::KEY_DOWN, K::A)}));
  EXPECT_EQ(pass(), Records{keyRecord(K::KEY_DOWN, K::A)});
  EXPECT_EQ(pass(), Records{keyRecord(K::KEY_DOWN, K::A)});
  ASSERT_TRUE(x().keyUp("a"));
  EXPECT_EQ(pass(), Records{keyRecord(K::KEY_RELEASED, K::A)});
}

// Key repeat is off while the manager runs: a key held past the server's
// repeat delay is still one press.
TEST_F(InputManagerWindowTest, AKeyHeldPastTheRepeatDelayIsStillPressedOnce) {
  ASSERT_TRUE(x().keyDown("b"));
  Records received = pass(1200);
  const Records more = pass(400);
  received.insert(received.end(), more.begin(), more.end());
  ASSERT_TRUE(x().keyUp("b"));
  const Records last = pass();
  received.insert(received.end(), last.begin(), last.end());
  EXPECT_EQ(received, (Records{keyRecord(K::KEY_PRESSED, K::B), keyRecord(K::KEY_DOWN, K::B),
                               keyRecord(K::KEY_DOWN, K::B), keyRecord(K::KEY_RELEASED, K::B)}));
}

TEST_F(InputManagerWindowTest, TheHeldKeyScanCoversItsListOnly) {
  struct Case {
    const char* x_key;
    int key;
    bool scanned;
  };
  const Case cases[] = {
      {"BackSpace", K::BACKSPACE, true},
      {"0", K::NUM0, true},  // the main keyboard's 0 is NUM0, and nothing else
      {"F10", K::F10, true},
      {"F11", K::F11, false},  // F11 and F12 are translated but not scanned
      {"F12", K::F12, false},
      {"KP_Subtract", K::MINUS, true},
      {"Shift_R", K::RIGHTSHIFT, true},
      {"Alt_L", 39 + 97, false},  // no engine key: code + 97, and not scanned
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x_key);
    ASSERT_TRUE(x().keyDown(c.x_key));
    Records first = {keyRecord(K::KEY_PRESSED, c.key)};
    Records held;
    if (c.scanned) {
      first.push_back(keyRecord(K::KEY_DOWN, c.key));
      held.push_back(keyRecord(K::KEY_DOWN, c.key));
    }
    EXPECT_EQ(pass(), first);
    EXPECT_EQ(pass(), held);
    ASSERT_TRUE(x().keyUp(c.x_key));
    EXPECT_EQ(pass(), Records{keyRecord(K::KEY_RELEASED, c.key)});
  }
}

// Every key of the held-key scan, held on its own, is seen down under its own
// name: the scan reads the keyboard once a pass and must find each key in it.
TEST_F(InputManagerWindowTest, EveryScannedKeyIsSeenHeldUnderItsOwnName) {
  struct Case {
    std::string x_key;
    int key;
  };
  std::vector<Case> cases = {
      {"Up", K::UPARROW},
      {"Down", K::DOWNARROW},
      {"Left", K::LEFTARROW},
      {"Right", K::RIGHTARROW},
      {"space", K::SPACE},
      {"Return", K::RETURN},
      {"Tab", K::TAB},
      {"Escape", K::ESCAPE},
      {"Pause", K::PAUSE},
      {"KP_Subtract", K::MINUS},
      {"KP_Add", K::PLUS},
      {"grave", K::TILDE},
      {"period", K::PERIOD},
      {"comma", K::COMMA},
      {"slash", K::SLASH},
      {"equal", K::EQUAL},
      {"backslash", K::BACKSLASH},
      {"KP_Multiply", K::MULTIPLY},
      {"apostrophe", K::QUOTE},
      {"semicolon", K::SEMICOLON},
      {"Control_L", K::LEFTCONTROL},
      {"Control_R", K::RIGHTCONTROL},
      {"Shift_L", K::LEFTSHIFT},
      {"Shift_R", K::RIGHTSHIFT},
      {"BackSpace", K::BACKSPACE},
  };
  for (int i = 0; i < 10; i++) cases.push_back({"F" + std::to_string(i + 1), K::F1 + i});
  for (int i = 0; i < 26; i++) cases.push_back({std::string(1, static_cast<char>('a' + i)), K::A + i});
  for (int i = 0; i < 9; i++) cases.push_back({std::to_string(i + 1), K::NUM1 + i});
  cases.push_back({"0", K::NUM0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x_key);
    ASSERT_TRUE(x().keyDown(c.x_key));
    EXPECT_EQ(pass(30), (Records{keyRecord(K::KEY_PRESSED, c.key), keyRecord(K::KEY_DOWN, c.key)}));
    ASSERT_TRUE(x().keyUp(c.x_key));
    EXPECT_EQ(pass(30), Records{keyRecord(K::KEY_RELEASED, c.key)});
  }
}

// Real key strokes, queued and taken in one pass, in the order they were typed.
TEST_F(InputManagerWindowTest, TypedKeysArriveTranslatedInTypingOrder) {
  struct Case {
    const char* x_key;
    int key;
  };
  const Case cases[] = {
      {"q", K::Q},
      {"z", K::Z},
      {"1", K::NUM1},
      {"9", K::NUM9},
      {"Escape", K::ESCAPE},
      {"Return", K::RETURN},
      {"Tab", K::TAB},
      {"Up", K::UPARROW},
      {"Down", K::DOWNARROW},
      {"Left", K::LEFTARROW},
      {"Right", K::RIGHTARROW},
      {"Pause", K::PAUSE},
      {"grave", K::TILDE},
      {"period", K::PERIOD},
      {"comma", K::COMMA},
      {"slash", K::SLASH},
      {"equal", K::EQUAL},
      {"backslash", K::BACKSLASH},
      {"apostrophe", K::QUOTE},
      {"semicolon", K::SEMICOLON},
      {"KP_Add", K::PLUS},
      {"KP_Multiply", K::MULTIPLY},
      {"Control_L", K::LEFTCONTROL},
      {"Control_R", K::RIGHTCONTROL},
      {"Shift_L", K::LEFTSHIFT},
      {"F1", K::F1},
      // Keys without an engine meaning still arrive, as their code + 97.
      {"bracketleft", 46 + 97},
      {"minus", 56 + 97},
      {"Home", 64 + 97},
      {"KP_Divide", 70 + 97},
  };
  Records expected;
  for (const Case& c : cases) {
    ASSERT_TRUE(x().tap(c.x_key)) << c.x_key;
    expected.push_back(keyRecord(K::KEY_PRESSED, c.key));
    expected.push_back(keyRecord(K::KEY_RELEASED, c.key));
  }
  EXPECT_EQ(pass(150), expected);
}

// The keyboard holds keys for these characters, as a player's layout would:
// xdotool types each with its key, with Shift for the capitals. (Given a
// character that no key has, xdotool maps it onto a spare key for the moment
// of the stroke only: the window then finds the key already mapped back
// unless it reads its events within a few milliseconds, much faster than a
// pass of the loop.)
TEST_F(InputManagerWindowTest, TextTypedReachesAnObjectAsItsCodePoints) {
  ASSERT_TRUE(x().addKeys({{"eacute", "Eacute"}, {"Greek_omega", "Greek_OMEGA"}, {"Cyrillic_zhe", "Cyrillic_ZHE"}}));
  auto* p_typist = new zp_test::InputRecorder(true);
  const char* display = std::getenv("DISPLAY");
  ASSERT_NE(display, nullptr);
  zp_test::xdotool(display, "type --delay 60 'A\xC3\xA9 \xCE\xA9 \xD0\xB6'");
  Records text;
  for (int i = 0; i < 20 && text.size() < 6; i++) {
    pass();
    for (const InputRecord& record : p_typist->take())
      if (record.type == zp::TEXT_EVENT) text.push_back(record);
  }
  EXPECT_EQ(text, (Records{textRecord(U'A', "A"), textRecord(U'\u00E9', "\xC3\xA9"), textRecord(U' ', " "),
                           textRecord(U'\u03A9', "\xCE\xA9"), textRecord(U' ', " "),
                           textRecord(U'\u0436', "\xD0\xB6")}));
}

TEST_F(InputManagerWindowTest, ShiftAGivesACapitalABesideTheKeyEventsOfToday) {
  auto* p_typist = new zp_test::InputRecorder(true);
  ASSERT_TRUE(x().keyDown("Shift_L"));
  ASSERT_TRUE(x().tap("a"));
  ASSERT_TRUE(x().keyUp("Shift_L"));
  const Records keys = {keyRecord(K::KEY_PRESSED, K::LEFTSHIFT), keyRecord(K::KEY_PRESSED, K::A),
                        keyRecord(K::KEY_RELEASED, K::A), keyRecord(K::KEY_RELEASED, K::LEFTSHIFT)};
  EXPECT_EQ(pass(), keys);
  EXPECT_EQ(p_typist->take(), (Records{keyRecord(K::KEY_PRESSED, K::LEFTSHIFT), keyRecord(K::KEY_PRESSED, K::A),
                                       textRecord(U'A', "A"), keyRecord(K::KEY_RELEASED, K::A),
                                       keyRecord(K::KEY_RELEASED, K::LEFTSHIFT)}));
  // Without Shift, the small letter.
  ASSERT_TRUE(x().tap("a"));
  pass();
  EXPECT_EQ(p_typist->take(),
            (Records{keyRecord(K::KEY_PRESSED, K::A), textRecord(U'a', "a"), keyRecord(K::KEY_RELEASED, K::A)}));
}

TEST_F(InputManagerWindowTest, ADeadKeyAndTheLetterAfterItTypeOneAccentedCharacter) {
  ASSERT_TRUE(x().addKeys({{"dead_acute", "dead_diaeresis"}}));
  auto* p_typist = new zp_test::InputRecorder(true);
  // The dead key is a key like any other, one SFML and the engine have no
  // name for (Unknown + 97); so is the stroke by which X's input method
  // hands back the character it composed, which carries the text. Strokes
  // come apart in time, as typed by hand.
  const int unnamed = 96;
  ASSERT_TRUE(x().tap("dead_acute"));
  x().settle(50);
  ASSERT_TRUE(x().tap("e"));
  pass();
  EXPECT_EQ(p_typist->take(), (Records{keyRecord(K::KEY_PRESSED, unnamed), keyRecord(K::KEY_RELEASED, unnamed),
                                       keyRecord(K::KEY_PRESSED, K::E), keyRecord(K::KEY_RELEASED, K::E),
                                       keyRecord(K::KEY_PRESSED, unnamed), textRecord(U'\u00E9', "\xC3\xA9")}));

  ASSERT_TRUE(x().keyDown("Shift_L"));
  ASSERT_TRUE(x().tap("dead_acute"));
  ASSERT_TRUE(x().keyUp("Shift_L"));
  x().settle(50);
  ASSERT_TRUE(x().tap("o"));
  pass();
  EXPECT_EQ(p_typist->take(),
            (Records{keyRecord(K::KEY_PRESSED, K::LEFTSHIFT), keyRecord(K::KEY_PRESSED, unnamed),
                     keyRecord(K::KEY_RELEASED, unnamed), keyRecord(K::KEY_RELEASED, K::LEFTSHIFT),
                     keyRecord(K::KEY_PRESSED, K::O), keyRecord(K::KEY_RELEASED, K::O),
                     keyRecord(K::KEY_PRESSED, unnamed), textRecord(U'\u00F6', "\xC3\xB6")}));
}

TEST_F(InputManagerWindowTest, KeysThatTypeControlCharactersStayKeyEventsAlone) {
  auto* p_typist = new zp_test::InputRecorder(true);
  const struct {
    const char* x_key;
    int key;
  } cases[] = {
      {"Return", K::RETURN},
      {"Tab", K::TAB},
      {"BackSpace", K::BACKSPACE},
      {"Escape", K::ESCAPE},
      {"Delete", 66 + 97},  // no engine key; X types it as U+007F
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x_key);
    ASSERT_TRUE(x().tap(c.x_key));
    pass();
    EXPECT_EQ(p_typist->take(), (Records{keyRecord(K::KEY_PRESSED, c.key), keyRecord(K::KEY_RELEASED, c.key)}));
  }
  // The space is a key and a character.
  ASSERT_TRUE(x().tap("space"));
  pass();
  EXPECT_EQ(p_typist->take(), (Records{keyRecord(K::KEY_PRESSED, K::SPACE), textRecord(U' ', " "),
                                       keyRecord(K::KEY_RELEASED, K::SPACE)}));
}

TEST_F(InputManagerWindowTest, MovingThePointerReportsItsCellWithNoButton) {
  x().moveTo(134, 112);
  EXPECT_EQ(pass(), Records{mouseRecord(M::MOVED, M::UNDEFINED_MOUSE_BUTTON, zp::Vector(10.46875f, 3.5f))});
  x().moveTo(1000, 700);
  EXPECT_EQ(pass(), Records{mouseRecord(M::MOVED, M::UNDEFINED_MOUSE_BUTTON, cells(1000, 700))});
}

TEST_F(InputManagerWindowTest, AClickIsSeenAsClickedThenPressedInTheSamePass) {
  struct Case {
    int x_button;
    int button;
  };
  const Case cases[] = {{1, M::LEFT}, {3, M::RIGHT}, {2, M::MIDDLE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x_button);
    x().moveTo(260, 170);
    pass();
    x().buttonDown(c.x_button);
    EXPECT_EQ(pass(), (Records{mouseRecord(M::CLICKED, c.button, cells(260, 170)),
                               mouseRecord(M::PRESSED, c.button, cells(260, 170))}));
    // Held: pressed again with the pointer's current cell.
    x().moveTo(400, 300);
    EXPECT_EQ(pass(), (Records{mouseRecord(M::MOVED, M::UNDEFINED_MOUSE_BUTTON, cells(400, 300)),
                               mouseRecord(M::PRESSED, c.button, cells(400, 300))}));
    // A release sends nothing.
    x().buttonUp(c.x_button);
    EXPECT_EQ(pass(), Records{});
  }
}

TEST_F(InputManagerWindowTest, ARightClickWhileLeftIsHeldIsReportedAsLeft) {
  x().moveTo(300, 200);
  pass();
  x().buttonDown(1);
  pass();
  x().buttonDown(3);
  // Held buttons are reported left, right, middle.
  EXPECT_EQ(pass(), (Records{mouseRecord(M::CLICKED, M::LEFT, cells(300, 200)),
                             mouseRecord(M::PRESSED, M::LEFT, cells(300, 200)),
                             mouseRecord(M::PRESSED, M::RIGHT, cells(300, 200))}));
  x().buttonUp(3);
  x().buttonUp(1);
}

TEST_F(InputManagerWindowTest, APassDeliversQueuedEventsThenHeldButtonsThenHeldKeys) {
  x().moveTo(64, 64);
  ASSERT_TRUE(x().keyDown("w"));
  x().buttonDown(1);
  ASSERT_TRUE(x().tap("e"));
  EXPECT_EQ(pass(), (Records{mouseRecord(M::MOVED, -1, cells(64, 64)), keyRecord(K::KEY_PRESSED, K::W),
                             mouseRecord(M::CLICKED, M::LEFT, cells(64, 64)), keyRecord(K::KEY_PRESSED, K::E),
                             keyRecord(K::KEY_RELEASED, K::E), mouseRecord(M::PRESSED, M::LEFT, cells(64, 64)),
                             keyRecord(K::KEY_DOWN, K::W)}));
  x().buttonUp(1);
  ASSERT_TRUE(x().keyUp("w"));
}

// What the player holds down while typing into another program's window is
// not the game's: held keys and buttons count only while the game's window
// has the keyboard focus, and a focus lost ends them at the next pass.
TEST_F(InputManagerWindowTest, KeysAndButtonsHeldForAnotherWindowDoNotReachTheGame) {
  sf::RenderWindow other(sf::VideoMode(200, 200), "another program");
  other.setPosition(sf::Vector2i(1060, 800));
  zp_test::XInput other_x(other.getSystemHandle());
  ASSERT_TRUE(other_x.ok());
  ASSERT_TRUE(other_x.focus());
  pass();

  ASSERT_TRUE(x().keyDown("a"));
  x().buttonDown(1);
  EXPECT_EQ(pass(), Records{});
  EXPECT_FALSE(input().isKeyDown(K::A));
  EXPECT_FALSE(input().isButtonDown(M::LEFT));
  // The pointer over the game's window changes nothing while the focus is
  // the other window's: no key or button is held in the game.
  x().moveTo(300, 200);
  for (const InputRecord& record : pass()) {
    EXPECT_FALSE(record.type == zp::KEYBOARD_EVENT && record.action == K::KEY_DOWN) << record;
    EXPECT_FALSE(record.type == zp::MSE_EVENT && record.action == M::PRESSED) << record;
  }
  EXPECT_FALSE(input().isKeyDown(K::A));
  EXPECT_FALSE(input().isButtonDown(M::LEFT));
  x().buttonUp(1);
  ASSERT_TRUE(x().keyUp("a"));
  pass();

  // The game's window again: a key held is down in each pass, until the focus
  // goes.
  ASSERT_TRUE(x().focus());
  pass();
  ASSERT_TRUE(x().keyDown("a"));
  EXPECT_EQ(pass(), (Records{keyRecord(K::KEY_PRESSED, K::A), keyRecord(K::KEY_DOWN, K::A)}));
  EXPECT_TRUE(input().isKeyDown(K::A));
  ASSERT_TRUE(other_x.focus());
  EXPECT_EQ(pass(), Records{});
  EXPECT_FALSE(input().isKeyDown(K::A));
  ASSERT_TRUE(x().keyUp("a"));
}

// Closing ends the pass at once: what came before is delivered, what came after
// waits for the next pass, and nothing held is reported in the closing pass.
TEST_F(InputManagerWindowTest, ClosingTheWindowSetsGameOverAndEndsThePass) {
  zp::LogManager::getInstance().setLogLevel(1);
  x().moveTo(128, 96);
  pass();
  ASSERT_TRUE(x().keyDown("a"));
  x().buttonDown(1);
  x().requestClose();
  ASSERT_TRUE(x().tap("x"));

  EXPECT_EQ(pass(), (Records{keyRecord(K::KEY_PRESSED, K::A), mouseRecord(M::CLICKED, M::LEFT, zp::Vector(10, 3))}));
  EXPECT_TRUE(zp::GameManager::getInstance().getGameOver());
  EXPECT_EQ(countLogged("InputManager::getInput(): Window close event. Setting game over."), 1);

  EXPECT_EQ(pass(), (Records{keyRecord(K::KEY_PRESSED, K::X), keyRecord(K::KEY_RELEASED, K::X),
                             mouseRecord(M::PRESSED, M::LEFT, zp::Vector(10, 3)), keyRecord(K::KEY_DOWN, K::A)}));
  x().buttonUp(1);
  ASSERT_TRUE(x().keyUp("a"));
}

TEST_F(InputManagerWindowTest, ClosingTheWindowEndsTheGameLoopAfterThatPass) {
  // Should the loop not notice the close, this stops it, and the count shows it.
  auto* p_guard = new zp_test::Probe("Guard");
  ASSERT_EQ(p_guard->registerInterest(zp::STEP_EVENT), 0);
  p_guard->on_event = [](zp_test::Probe*, const zp::Event* p_event) {
    const auto* p_step = dynamic_cast<const zp::EventStep*>(p_event);
    if (p_step != nullptr && p_step->getStepCount() >= 50) zp::GameManager::getInstance().setGameOver(true);
  };

  x().requestClose();
  x().settle();
  // The fixture started the display and input; the loop runs only in a
  // started game manager, which is marked so without starting them again.
  zp::GameManager& game_manager = zp::GameManager::getInstance();
  game_manager.Manager::startUp();
  game_manager.run();
  game_manager.Manager::shutDown();
  EXPECT_EQ(game_manager.getStepCount(), 1);
  EXPECT_EQ(p_guard->count(zp::STEP_EVENT), 1);
}

TEST_F(InputManagerWindowTest, StartAndStopSwitchKeyRepeatWithTheirLogLines) {
  zp::LogManager::getInstance().setLogLevel(5);
  input().shutDown();
  EXPECT_FALSE(input().isStarted());
  EXPECT_EQ(input().startUp(), 0);
  EXPECT_EQ(input().startUp(), 0);
  EXPECT_EQ(messages(),
            (std::vector<std::string>{
                "InputManager::shutDown(): Keyboard repeat enabled.", "InputManager::shutDown(): successfully stopped.",
                "InputManager::startUp(): Keyboard repeated disabled.",
                "InputManager::startUp(): successfully started.", "InputManager::startUp(): Already started."}));
}

}  // namespace
