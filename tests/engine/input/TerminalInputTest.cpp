// Input from a terminal: the codes a terminal sends as engine keys; a pass's
// reports as the same keyboard and mouse events a window gives (presses
// only, so a key is released in the next pass); and the real thing, keys and
// mouse reports typed into a terminal (tmux) and received by a game object.
#include <fstream>
#include <string>
#include <vector>

// The library's key codes are macros, one of them the name of an engine
// keyboard action: they are copied, and that one undone.
#define NCURSES_NOMACROS
#include <curses.h>
namespace {
constexpr int CODE_UP = KEY_UP;
constexpr int CODE_DOWN = KEY_DOWN;
constexpr int CODE_LEFT = KEY_LEFT;
constexpr int CODE_RIGHT = KEY_RIGHT;
constexpr int CODE_BACKSPACE = KEY_BACKSPACE;
constexpr int CODE_ENTER = KEY_ENTER;
constexpr int CODE_F1 = KEY_F(1);
constexpr int CODE_F10 = KEY_F(10);
constexpr int CODE_F12 = KEY_F(12);
constexpr int CODE_F13 = KEY_F(13);
constexpr int CODE_HOME = KEY_HOME;
constexpr unsigned long LEFT_PRESSED = BUTTON1_PRESSED;
constexpr unsigned long LEFT_RELEASED = BUTTON1_RELEASED;
constexpr unsigned long RIGHT_PRESSED = BUTTON3_PRESSED;
constexpr unsigned long RIGHT_RELEASED = BUTTON3_RELEASED;
constexpr unsigned long MIDDLE_PRESSED = BUTTON2_PRESSED;
constexpr unsigned long MIDDLE_RELEASED = BUTTON2_RELEASED;
constexpr unsigned long MOTION = REPORT_MOUSE_POSITION;
}  // namespace
#undef KEY_DOWN

#include <gtest/gtest.h>

#include <zephel/events/EventKeyboard.h>
#include <zephel/events/EventMouse.h>
#include <zephel/input/InputManager.h>
#include <zephel/input/Recorder.h>
#include <zephel/input/ReplayFile.h>
#include "input/TerminalInput.h"
#include "InputRecorder.h"
#include "LogCapture.h"
#include "TerminalFixture.h"
#include "WorldFixture.h"

namespace {

using zp::TerminalInput;
using zp_test::InputRecord;
using zp_test::keyRecord;
using zp_test::mouseRecord;
namespace K = zp::Keyboard;
namespace M = zp::Mouse;

TEST(TerminalInputKeys, EveryCodeATerminalSendsMapsToItsEngineKey) {
  const std::vector<std::pair<int, int>> table = {
      {'a', K::A},
      {'p', K::P},
      {'z', K::Z},
      {'A', K::A},
      {'Q', K::Q},
      {'Z', K::Z},
      {'0', K::NUM0},
      {'1', K::NUM1},
      {'9', K::NUM9},
      {' ', K::SPACE},
      {'\r', K::RETURN},
      {'\n', K::RETURN},
      {CODE_ENTER, K::RETURN},
      {27, K::ESCAPE},
      {'\t', K::TAB},
      {CODE_BACKSPACE, K::BACKSPACE},
      {127, K::BACKSPACE},
      {8, K::BACKSPACE},
      {CODE_UP, K::UPARROW},
      {CODE_DOWN, K::DOWNARROW},
      {CODE_LEFT, K::LEFTARROW},
      {CODE_RIGHT, K::RIGHTARROW},
      {CODE_F1, K::F1},
      {CODE_F10, K::F10},
      {CODE_F12, K::F12},
      {'-', K::MINUS},
      {'+', K::PLUS},
      {'*', K::MULTIPLY},
      {'.', K::PERIOD},
      {',', K::COMMA},
      {'/', K::SLASH},
      {'=', K::EQUAL},
      {'\\', K::BACKSLASH},
      {'\'', K::QUOTE},
      {';', K::SEMICOLON},
      {'`', K::TILDE},
      // No engine key for these.
      {CODE_F13, K::UNDEFINED_KEY},
      {CODE_HOME, K::UNDEFINED_KEY},
      {'!', K::UNDEFINED_KEY},
      {3, K::UNDEFINED_KEY},
      {200, K::UNDEFINED_KEY},
  };
  for (const auto& entry : table) EXPECT_EQ(TerminalInput::toEngineKey(entry.first), entry.second) << entry.first;
}

TerminalInput::Report key(int code) { return {false, code, 0, 0, 0}; }
TerminalInput::Report mouse(int x, int y, unsigned long state) { return {true, 0, x, y, state}; }

class TerminalInputPasses : public zp_test::WorldFixture {
 protected:
  // Delivers one pass through the input manager to the recorder; what it got.
  std::vector<InputRecord> pass(const std::vector<TerminalInput::Report>& reports) {
    input.deliver(reports, zp::InputManager::getInstance());
    return p_recorder->take();
  }
  void SetUp() override {
    zp_test::WorldFixture::SetUp();
    p_recorder = new zp_test::InputRecorder();
  }

  TerminalInput input;
  zp_test::InputRecorder* p_recorder = nullptr;
};

TEST_F(TerminalInputPasses, AKeyIsPressedAndDownInItsPassAndReleasedInTheNext) {
  EXPECT_EQ(pass({key('a')}),
            (std::vector<InputRecord>{keyRecord(K::KEY_PRESSED, K::A), keyRecord(K::KEY_DOWN, K::A)}));
  EXPECT_TRUE(input.isKeyDown(K::A));
  EXPECT_EQ(pass({}), (std::vector<InputRecord>{keyRecord(K::KEY_RELEASED, K::A)}));
  EXPECT_FALSE(input.isKeyDown(K::A));
  EXPECT_EQ(pass({}), (std::vector<InputRecord>{}));
}

TEST_F(TerminalInputPasses, AKeyReportedAgainInTheNextPassStaysDownWithoutARelease) {
  pass({key(CODE_UP)});
  // A terminal repeats a held key: each report is a press, and the key stays down.
  EXPECT_EQ(pass({key(CODE_UP), key(CODE_UP)}),
            (std::vector<InputRecord>{keyRecord(K::KEY_PRESSED, K::UPARROW), keyRecord(K::KEY_PRESSED, K::UPARROW),
                                      keyRecord(K::KEY_DOWN, K::UPARROW)}));
  EXPECT_TRUE(input.isKeyDown(K::UPARROW));
}

TEST_F(TerminalInputPasses, ReleasesComeFirstThenPressesInArrivalOrderThenKeysDownInScanOrder) {
  pass({key('x')});
  EXPECT_EQ(pass({key('b'), key(27), key('1')}),
            (std::vector<InputRecord>{keyRecord(K::KEY_RELEASED, K::X), keyRecord(K::KEY_PRESSED, K::B),
                                      keyRecord(K::KEY_PRESSED, K::ESCAPE), keyRecord(K::KEY_PRESSED, K::NUM1),
                                      keyRecord(K::KEY_DOWN, K::ESCAPE), keyRecord(K::KEY_DOWN, K::B),
                                      keyRecord(K::KEY_DOWN, K::NUM1)}));
  EXPECT_TRUE(input.isKeyDown(K::ESCAPE));
  EXPECT_FALSE(input.isKeyDown(K::X));
}

TEST_F(TerminalInputPasses, CodesWithoutAnEngineKeyAreLeftOut) {
  EXPECT_EQ(pass({key(CODE_HOME), key('!')}), (std::vector<InputRecord>{}));
}

TEST_F(TerminalInputPasses, PressingDraggingAndReleasingGiveTheWindowsMouseEvents) {
  // The pointer comes to (10, 5), the button goes down there.
  EXPECT_EQ(pass({mouse(10, 5, MOTION), mouse(10, 5, LEFT_PRESSED)}),
            (std::vector<InputRecord>{mouseRecord(M::MOVED, M::UNDEFINED_MOUSE_BUTTON, zp::Vector(10, 5)),
                                      mouseRecord(M::CLICKED, M::LEFT, zp::Vector(10, 5)),
                                      mouseRecord(M::PRESSED, M::LEFT, zp::Vector(10, 5))}));
  EXPECT_TRUE(input.isButtonDown(M::LEFT));
  // Held without news: held all the same.
  EXPECT_EQ(pass({}), (std::vector<InputRecord>{mouseRecord(M::PRESSED, M::LEFT, zp::Vector(10, 5))}));
  // Dragged.
  EXPECT_EQ(pass({mouse(14, 6, MOTION)}),
            (std::vector<InputRecord>{mouseRecord(M::MOVED, M::UNDEFINED_MOUSE_BUTTON, zp::Vector(14, 6)),
                                      mouseRecord(M::PRESSED, M::LEFT, zp::Vector(14, 6))}));
  // Released at a new place: the pointer gets there, the hold ends.
  EXPECT_EQ(pass({mouse(15, 7, LEFT_RELEASED)}),
            (std::vector<InputRecord>{mouseRecord(M::MOVED, M::UNDEFINED_MOUSE_BUTTON, zp::Vector(15, 7))}));
  EXPECT_FALSE(input.isButtonDown(M::LEFT));
  EXPECT_EQ(pass({}), (std::vector<InputRecord>{}));
}

TEST_F(TerminalInputPasses, EachButtonIsHeldFromItsPressToItsRelease) {
  const struct {
    unsigned long pressed, released;
    int button;
  } cases[] = {{LEFT_PRESSED, LEFT_RELEASED, M::LEFT},
               {RIGHT_PRESSED, RIGHT_RELEASED, M::RIGHT},
               {MIDDLE_PRESSED, MIDDLE_RELEASED, M::MIDDLE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    EXPECT_EQ(pass({mouse(8, 4, c.pressed)}),
              (std::vector<InputRecord>{mouseRecord(M::MOVED, M::UNDEFINED_MOUSE_BUTTON, zp::Vector(8, 4)),
                                        mouseRecord(M::CLICKED, c.button, zp::Vector(8, 4)),
                                        mouseRecord(M::PRESSED, c.button, zp::Vector(8, 4))}));
    for (const int other : {M::LEFT, M::RIGHT, M::MIDDLE}) EXPECT_EQ(input.isButtonDown(other), other == c.button);
    pass({mouse(8, 4, c.released)});
    for (const int other : {M::LEFT, M::RIGHT, M::MIDDLE}) EXPECT_FALSE(input.isButtonDown(other));
    input.reset();
  }
}

TEST_F(TerminalInputPasses, ARightClickWhileTheLeftIsHeldIsReportedAsLeftAsInTheWindow) {
  pass({mouse(3, 3, LEFT_PRESSED)});
  EXPECT_EQ(pass({mouse(3, 3, RIGHT_PRESSED)}),
            (std::vector<InputRecord>{mouseRecord(M::CLICKED, M::LEFT, zp::Vector(3, 3)),
                                      mouseRecord(M::PRESSED, M::LEFT, zp::Vector(3, 3)),
                                      mouseRecord(M::PRESSED, M::RIGHT, zp::Vector(3, 3))}));
  pass({mouse(3, 3, LEFT_RELEASED)});
  EXPECT_EQ(pass({mouse(3, 3, RIGHT_RELEASED), mouse(3, 3, RIGHT_PRESSED)}),
            (std::vector<InputRecord>{mouseRecord(M::CLICKED, M::RIGHT, zp::Vector(3, 3)),
                                      mouseRecord(M::PRESSED, M::RIGHT, zp::Vector(3, 3))}));
  EXPECT_FALSE(input.isButtonDown(M::LEFT));
  EXPECT_TRUE(input.isButtonDown(M::RIGHT));
  EXPECT_FALSE(input.isButtonDown(7));
}

TEST_F(TerminalInputPasses, ARecordingHoldsWhatATerminalPassDelivered) {
  const std::string path = zp_test::tempDir() + "/terminal.zpr";
  zp::Recorder& recorder = zp::Recorder::getInstance();
  ASSERT_EQ(recorder.start(path, zp::ReplayFile()), 0);
  recorder.beginRun(1);
  pass({key('a'), mouse(4, 2, LEFT_PRESSED)});
  pass({});
  recorder.stop();
  std::ifstream in(path);
  std::vector<std::string> entries;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] >= '0' && line[0] <= '9') entries.push_back(line.substr(line.find(' ') + 1));
  EXPECT_EQ(entries, (std::vector<std::string>{"key pressed A", "mouse moved none 4 2", "mouse clicked left 4 2",
                                               "mouse pressed left 4 2", "key down A", "key released A",
                                               "mouse pressed left 4 2"}));
}

class TerminalKeyboard : public zp_test::TerminalFixture {};

TEST_F(TerminalKeyboard, KeysTypedInARealTerminalReachAGameObjectAsEngineKeys) {
  launchProbe();
  ASSERT_TRUE(p_tmux->waitForText("centred", 30)) << p_tmux->capture();
  const struct {
    const char* name;
    int key;
  } keys[] = {
      {"Up", K::UPARROW},
      {"Down", K::DOWNARROW},
      {"Left", K::LEFTARROW},
      {"Right", K::RIGHTARROW},
      {"Enter", K::RETURN},
      {"Escape", K::ESCAPE},
      {"BSpace", K::BACKSPACE},
      {"Tab", K::TAB},
      {"Space", K::SPACE},
      {"F1", K::F1},
      {"F5", K::F5},
      {"F12", K::F12},
      {"a", K::A},
      {"Z", K::Z},
      {"0", K::NUM0},
      {"7", K::NUM7},
  };
  for (const auto& k : keys) {
    SCOPED_TRACE(k.name);
    p_tmux->keys({k.name});
    const std::string prefix = "key " + std::to_string(k.key) + " action ";
    // Pressed and down in one pass, released in the next; the input manager
    // says down in between.
    const int pressed = waitForLogged(prefix + "0 down 1", 10);
    ASSERT_GE(pressed, 0);
    const int released = waitForLogged(prefix + "1 down 0", 5);
    int down = -1;
    for (const auto& entry : log())
      if (entry.second == prefix + "2 down 1") down = entry.first;
    // As in the window, F11 and F12 are not among the keys reported held.
    EXPECT_EQ(down, k.key == K::F12 ? -1 : pressed);
    EXPECT_EQ(released, pressed + 1);
  }
  p_tmux->keys({"q"});
  int status = -1;
  ASSERT_TRUE(p_tmux->waitForExit(30, status));
  EXPECT_EQ(status, 0);
  expectGivenBack();
}

TEST_F(TerminalKeyboard, MouseReportsOfARealTerminalGiveMovingPressingDraggingAndReleasing) {
  launchProbe();
  ASSERT_TRUE(p_tmux->waitForText("centred", 30)) << p_tmux->capture();
  p_tmux->mouse(zp_test::Tmux::MOVE, 20, 10);
  ASSERT_GE(waitForLogged("mouse action 2 button -1 at 20.0 10.0 left 0", 10), 0);
  p_tmux->mouse(zp_test::Tmux::PRESS, 20, 10);
  const int clicked = waitForLogged("mouse action 0 button 0 at 20.0 10.0 left 1", 10);
  ASSERT_GE(clicked, 0);
  EXPECT_EQ(waitForLogged("mouse action 1 button 0 at 20.0 10.0 left 1", 5), clicked);
  p_tmux->mouse(zp_test::Tmux::DRAG, 25, 12);
  const int dragged = waitForLogged("mouse action 2 button -1 at 25.0 12.0 left 1", 10);
  ASSERT_GT(dragged, clicked);
  EXPECT_EQ(waitForLogged("mouse action 1 button 0 at 25.0 12.0 left 1", 5), dragged);
  p_tmux->mouse(zp_test::Tmux::RELEASE, 26, 12);
  // The pointer gets to the place of the release before the button goes up.
  const int released = waitForLogged("mouse action 2 button -1 at 26.0 12.0 left 1", 10);
  ASSERT_GT(released, dragged);
  // No hold is reported after the release.
  p_tmux->keys({"q"});
  int status = -1;
  ASSERT_TRUE(p_tmux->waitForExit(30, status));
  for (const auto& entry : log()) {
    const bool held = entry.second.rfind("mouse action 1", 0) == 0;
    EXPECT_FALSE(entry.first >= released && held) << entry.second;
  }
  expectGivenBack();
}

}  // namespace
