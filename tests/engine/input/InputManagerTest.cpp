// The input manager without a window: key translation, the labels it takes,
// start-up without a display or in headless mode, and routing of interests.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <SFML/Window/Event.hpp>

#include <zephel/core/Config.h>
#include <zephel/core/GameManager.h>
#include <zephel/core/LogManager.h>
#include <zephel/events/EventKeyboard.h>
#include <zephel/events/EventMouse.h>
#include <zephel/events/EventText.h>
#include <zephel/graphics/DisplayManager.h>
#include <zephel/input/InputManager.h>
#include <zephel/world/WorldManager.h>
#include "InputRecorder.h"
#include "LogCapture.h"
#include "WorldFixture.h"

namespace {

using zp_test::InputRecorder;
using zp_test::keyRecord;
using zp_test::mouseRecord;

namespace K = zp::Keyboard;

// Builds a key event that sets only the SFML code and returns the engine key the input manager
// gives it.
int translated(int sfml_code) {
  sf::Event::KeyEvent key_event = {};
  key_event.code = static_cast<sf::Keyboard::Key>(sfml_code);
  return zp::InputManager::getInstance().toEventKeyboard(key_event).getKey();
}

// Stops the input manager before the display, and only the ones a test actually started.
class InputManagerTest : public zp_test::LogCapture {
 protected:
  void TearDown() override {
    zp::InputManager& input = zp::InputManager::getInstance();
    if (input.isStarted()) input.shutDown();
    zp::DisplayManager& display = zp::DisplayManager::getInstance();
    if (display.isStarted()) display.shutDown();
    zp_test::LogCapture::TearDown();
  }
};

// Any code without an engine meaning becomes its code plus 97, so the fallback keys never collide
// with the named ones.
TEST(InputManagerTranslation, EverySfmlKeyMapsToItsEngineKeyAndTheRestToCodePlus97) {
  // SFML code -> engine key, for every code with an engine meaning.
  const std::vector<std::pair<int, int>> named = {
      {sf::Keyboard::A, K::A},
      {sf::Keyboard::M, K::M},
      {sf::Keyboard::Z, K::Z},
      {sf::Keyboard::Num0, K::NUM0},
      {sf::Keyboard::Num1, K::NUM1},
      {sf::Keyboard::Num5, K::NUM5},
      {sf::Keyboard::Num9, K::NUM9},
      {sf::Keyboard::Escape, K::ESCAPE},
      {sf::Keyboard::LControl, K::LEFTCONTROL},
      {sf::Keyboard::LShift, K::LEFTSHIFT},
      {sf::Keyboard::RControl, K::RIGHTCONTROL},
      {sf::Keyboard::RShift, K::RIGHTSHIFT},
      {sf::Keyboard::Semicolon, K::SEMICOLON},
      {sf::Keyboard::Comma, K::COMMA},
      {sf::Keyboard::Period, K::PERIOD},
      {sf::Keyboard::Quote, K::QUOTE},
      {sf::Keyboard::Slash, K::SLASH},
      {sf::Keyboard::Backslash, K::BACKSLASH},
      {sf::Keyboard::Tilde, K::TILDE},
      {sf::Keyboard::Equal, K::EQUAL},
      {sf::Keyboard::Space, K::SPACE},
      {sf::Keyboard::Enter, K::RETURN},
      {sf::Keyboard::Backspace, K::BACKSPACE},
      {sf::Keyboard::Tab, K::TAB},
      {sf::Keyboard::Add, K::PLUS},
      {sf::Keyboard::Subtract, K::MINUS},
      {sf::Keyboard::Multiply, K::MULTIPLY},
      {sf::Keyboard::Left, K::LEFTARROW},
      {sf::Keyboard::Right, K::RIGHTARROW},
      {sf::Keyboard::Up, K::UPARROW},
      {sf::Keyboard::Down, K::DOWNARROW},
      {sf::Keyboard::F1, K::F1},
      {sf::Keyboard::F7, K::F7},
      {sf::Keyboard::F11, K::F11},
      {sf::Keyboard::F12, K::F12},
      {sf::Keyboard::Pause, K::PAUSE},
  };
  // The codes above stand for runs: letters, digits and F1..F12 are checked whole.
  for (int c = sf::Keyboard::A; c <= sf::Keyboard::Z; c++) EXPECT_EQ(translated(c), K::A + c) << "code " << c;
  // Num0 is left out of this run and checked among the named keys instead.
  for (int c = sf::Keyboard::Num1; c <= sf::Keyboard::Num9; c++)
    EXPECT_EQ(translated(c), K::NUM1 + (c - sf::Keyboard::Num1)) << "code " << c;
  for (int c = sf::Keyboard::F1; c <= sf::Keyboard::F12; c++)
    EXPECT_EQ(translated(c), K::F1 + (c - sf::Keyboard::F1)) << "code " << c;
  for (const auto& pair : named) EXPECT_EQ(translated(pair.first), pair.second) << "code " << pair.first;

  // The Alt and system keys, Menu, brackets, Hyphen, the paging and editing
  // keys, Divide, the keypad digits, F13..F15, Unknown, and codes past Pause.
  std::vector<int> unnamed = {
      sf::Keyboard::Unknown, sf::Keyboard::LAlt,   sf::Keyboard::LSystem,  sf::Keyboard::RAlt,
      sf::Keyboard::RSystem, sf::Keyboard::Menu,   sf::Keyboard::LBracket, sf::Keyboard::RBracket,
      sf::Keyboard::Hyphen,  sf::Keyboard::PageUp, sf::Keyboard::PageDown, sf::Keyboard::End,
      sf::Keyboard::Home,    sf::Keyboard::Insert, sf::Keyboard::Delete,   sf::Keyboard::Divide,
      sf::Keyboard::F13,     sf::Keyboard::F14,    sf::Keyboard::F15};
  // The keypad digits are added as a range, which relies on their SFML codes being consecutive.
  for (int c = sf::Keyboard::Numpad0; c <= sf::Keyboard::Numpad9; c++) unnamed.push_back(c);
  // Codes 101 to 110 have no SFML name and still get the plus-97 rule.
  for (int c = 101; c <= 110; c++) unnamed.push_back(c);
  for (int c : unnamed) EXPECT_EQ(translated(c), c + 97) << "code " << c;
  // Since 136 is LAlt's code plus 97, LAlt's code is 39. Unknown gives 96, so its code is -1.
  EXPECT_EQ(translated(sf::Keyboard::LAlt), 136);
  EXPECT_EQ(translated(sf::Keyboard::Unknown), 96);
}

TEST(InputManagerTranslation, TheKeyboardActionIsLeftUndefined) {
  sf::Event::KeyEvent key_event = {};
  key_event.code = sf::Keyboard::Q;
  // Only the key code is set here, with no press or release, and the translated event keeps its
  // action undefined.
  zp::EventKeyboard e = zp::InputManager::getInstance().toEventKeyboard(key_event);
  EXPECT_EQ(e.getType(), zp::KEYBOARD_EVENT);
  EXPECT_EQ(e.getKeyboardAction(), K::UNDEFINED_KEYBOARD_ACTION);
}

TEST_F(InputManagerTest, TakesExactlyTheKeyboardMouseAndTextLabelsAndRefusesOthersSilently) {
  zp::InputManager& input = zp::InputManager::getInstance();
  EXPECT_EQ(input.getType(), "InputManager");
  EXPECT_TRUE(input.isValid("zp-keyboard"));
  EXPECT_TRUE(input.isValid("zp-mouse"));
  EXPECT_TRUE(input.isValid("zp-text"));
  // Only exact matches pass: a different case, a trailing space, an extra suffix or the empty
  // string are all refused.
  for (const char* label : {"zp-step", "zp-view", "zp-keyboard-network", "zp-Mouse", "zp-mouse ", "zp-texts", ""})
    EXPECT_FALSE(input.isValid(label)) << label;
  // Refused labels log nothing.
  EXPECT_TRUE(messages().empty());
}

TEST_F(InputManagerTest, StartingBeforeTheDisplayFails) {
  // Not headless and with no display started, start-up has no window to use and fails.
  zp::Config::getInstance().loadConfig("headless:false,");
  EXPECT_EQ(zp::InputManager::getInstance().startUp(), -1);
  EXPECT_FALSE(zp::InputManager::getInstance().isStarted());
  EXPECT_EQ(messages(),
            std::vector<std::string>{"InputManager::startUp(): Error starting InputManager. DisplayManager must be "
                                     "started first."});
}

TEST_F(InputManagerTest, HeadlessStartUpSucceedsAndAPassDoesNothing) {
  // With the log level at 5, the two informational start-up lines appear in the capture.
  zp::LogManager::getInstance().setLogLevel(5);
  zp::Config::getInstance().loadConfig("headless:true,");
  zp::InputManager& input = zp::InputManager::getInstance();
  // Not even the display is needed without a window.
  EXPECT_EQ(input.startUp(), 0);
  EXPECT_TRUE(input.isStarted());
  EXPECT_EQ(messages(), (std::vector<std::string>{"InputManager::startUp(): not doing input since in headless mode.",
                                                  "InputManager::startUp(): successfully started."}));

  // Clearing game over first lets the check below show that the headless pass did not set it.
  zp::GameManager::getInstance().setGameOver(false);
  input.getInput();
  // A headless pass adds no log line.
  EXPECT_EQ(messages().size(), 2u);
  EXPECT_FALSE(zp::GameManager::getInstance().getGameOver());

  input.shutDown();
  EXPECT_FALSE(input.isStarted());
  EXPECT_EQ(messages().back(), "InputManager::shutDown(): successfully stopped.");
}

// A display started headless has no window; with the configuration then saying
// otherwise, the input manager starts with a warning and every pass reports it.
TEST_F(InputManagerTest, AMissingWindowIsReportedAtStartUpAndOnEveryPass) {
  zp::Config::getInstance().loadConfig("headless:true,");
  // The display starts headless and so has no window; the configuration is then switched, so the
  // input manager no longer sees headless mode.
  ASSERT_EQ(zp::DisplayManager::getInstance().startUp(), 0);
  zp::Config::getInstance().loadConfig("headless:false,");
  zp::InputManager& input = zp::InputManager::getInstance();

  EXPECT_EQ(input.startUp(), 0);
  EXPECT_TRUE(input.isStarted());
  // A second start-up is not an error: it returns 0 and only notes that input is already running.
  EXPECT_EQ(input.startUp(), 0);
  input.getInput();
  input.getInput();
  EXPECT_EQ(messages(), (std::vector<std::string>{
                            "InputManager::startUp(): Warning - DisplayManager unexpectedly returned null window! "
                            "Cannot disable keyboard repeat.",
                            "InputManager::startUp(): Already started.",
                            "InputManager::getInput(): DisplayManager unexpectedly returned null window!",
                            "InputManager::getInput(): DisplayManager unexpectedly returned null window!"}));
}

class InputInterestTest : public zp_test::WorldFixture {};

TEST_F(InputInterestTest, ObjectsRegisterKeyboardAndMouseInterestWithTheInputManager) {
  // The recorder registers keyboard and mouse interest as it is made, which gives the event count
  // of 2.
  auto* p_recorder = new InputRecorder();
  EXPECT_EQ(p_recorder->getEventCount(), 2);
  // The world manager was not asked: it would have logged that it does not handle these.
  EXPECT_TRUE(messages().empty());

  zp::InputManager& input = zp::InputManager::getInstance();
  zp::EventKeyboard key;
  key.setKey(K::P);
  key.setKeyboardAction(K::KEY_PRESSED);
  zp::EventMouse mouse;
  mouse.setMouseAction(zp::Mouse::MOVED);
  mouse.setMousePosition(zp::Vector(3, 4));
  // The return counts the objects the event reached, here the single recorder.
  EXPECT_EQ(input.onEvent(&key), 1);
  EXPECT_EQ(input.onEvent(&mouse), 1);
  EXPECT_EQ(p_recorder->take(),
            (std::vector<zp_test::InputRecord>{keyRecord(K::KEY_PRESSED, K::P),
                                               mouseRecord(zp::Mouse::MOVED, -1, zp::Vector(3, 4))}));

  // An inactive object hears nothing; a destroyed one has withdrawn its interest.
  ASSERT_EQ(p_recorder->setActive(false), 0);
  EXPECT_EQ(input.onEvent(&key), 0);
  // The update deletes the marked object, and that withdraws its interest, so neither kind of
  // event reaches anyone afterwards.
  zp::WorldManager::getInstance().markForDelete(p_recorder);
  zp::WorldManager::getInstance().update();
  EXPECT_EQ(input.onEvent(&key), 0);
  EXPECT_EQ(input.onEvent(&mouse), 0);
}

TEST_F(InputInterestTest, TextInterestGoesToTheInputManagerAndOnlyThoseWhoAskedHearIt) {
  // The true argument adds text interest on top of keys and mouse, which gives 3 events.
  auto* p_typist = new InputRecorder(true);
  auto* p_keys_only = new InputRecorder();
  EXPECT_EQ(p_typist->getEventCount(), 3);
  EXPECT_TRUE(messages().empty()) << "the world manager was asked";

  zp::InputManager& input = zp::InputManager::getInstance();
  zp::EventText typed(U'\u00E9');
  // Only the typist asked for text, so one object hears it.
  EXPECT_EQ(input.deliver(&typed), 1);
  // The record holds both the character and its UTF-8 bytes.
  EXPECT_EQ(p_typist->take(), std::vector<zp_test::InputRecord>{zp_test::textRecord(U'\u00E9', "\xC3\xA9")});
  EXPECT_TRUE(p_keys_only->take().empty());
  // Withdrawn, the typist hears no more text, and keys still.
  EXPECT_EQ(p_typist->unregisterInterest(zp::TEXT_EVENT), 0);
  EXPECT_EQ(input.deliver(&typed), 0);
  zp::EventKeyboard key;
  key.setKey(K::P);
  key.setKeyboardAction(K::KEY_PRESSED);
  // Withdrawing text left the typist's keyboard interest in place, so the key reaches both
  // recorders.
  EXPECT_EQ(input.deliver(&key), 2);
}

}  // namespace
