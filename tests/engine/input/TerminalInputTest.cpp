// Input from a terminal: the codes a terminal sends as engine keys; a pass's
// reports as the same keyboard and mouse events a window gives (presses
// only, so a key is released in the next pass), and the characters typed as
// text events; and the real thing, keys, text and mouse reports typed into a
// terminal (tmux) and received by a game object, text recorded there and
// replayed headless.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The library's key codes are macros, one of them the name of an engine
// keyboard action: they are copied, and that one undone.
#define NCURSES_NOMACROS
#include <curses.h>
namespace {
// These copies live inside the anonymous namespace and are taken before the #undef below, so the
// tests keep the library's values under their own names; KEY_F(n) is the library's function-like
// macro for the code of function key n.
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
// Button 1 stands for the left button, button 3 for the right and button 2 for the middle, as the
// cases table of the button test pairs them; the masks are unsigned long like the state that
// mouse() puts in a report.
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
#include <zephel/events/EventText.h>
#include <zephel/input/InputManager.h>
#include <zephel/input/Recorder.h>
#include <zephel/input/ReplayFile.h>
#include "input/TerminalInput.h"
#include "GameLog.h"
#include "InputRecorder.h"
#include "LogCapture.h"
#include "Spawn.h"
#include "TerminalFixture.h"
#include "Wait.h"
#include "WorldFixture.h"

namespace {

using zp::TerminalInput;
using zp_test::InputRecord;
using zp_test::keyRecord;
using zp_test::mouseRecord;
using zp_test::textRecord;
namespace K = zp::Keyboard;
namespace M = zp::Mouse;

// Upper and lower case letters give the same key; '\r', '\n' and the library's Enter code all give
// RETURN; 127, 8 and the backspace code all give BACKSPACE. Codes without an engine key give
// UNDEFINED_KEY: F13, Home, '!', the control 3 and the byte 200.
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
  // The code streamed after the check names the entry that failed.
  for (const auto& entry : table) EXPECT_EQ(TerminalInput::toEngineKey(entry.first), entry.second) << entry.first;
}

// reportOf takes a code and whether it was read as a character rather than as a key code.
// Printable ASCII keeps its code for a key and carries its text; ASCII controls keep the code with
// no text; 0x85 gives neither. Past ASCII a character gives code -1 and its code point as text,
// even when its value equals CODE_LEFT; read as a key, the same value keeps its code and has no
// text.
TEST(TerminalInputKeys, ACharacterReadIsKeptApartFromTheKeyCodesItsValueMayEqual) {
  const struct {
    int code;
    bool character;
    int report_code;
    char32_t text;
  } table[] = {
      {'a', true, 'a', U'a'},
      {' ', true, ' ', U' '},
      {'!', true, '!', U'!'},
      // Controls are keys alone.
      {'\r', true, '\r', 0},
      {27, true, 27, 0},
      {127, true, 127, 0},
      {0x85, true, -1, 0},
      // Past ASCII, text alone: U+0104 has the value of the left arrow's code.
      {0xE9, true, -1, U'\u00E9'},
      {CODE_LEFT, true, -1, static_cast<char32_t>(CODE_LEFT)},
      {0x6F22, true, -1, U'\u6F22'},
      {CODE_LEFT, false, CODE_LEFT, 0},
      {CODE_F1, false, CODE_F1, 0},
  };
  for (const auto& c : table) {
    SCOPED_TRACE(std::to_string(c.code) + (c.character ? " character" : " key"));
    const TerminalInput::Report report = TerminalInput::reportOf(c.code, c.character);
    EXPECT_FALSE(report.mouse);
    EXPECT_EQ(report.code, c.report_code);
    EXPECT_EQ(report.text, c.text);
  }
}

// key() makes a keyboard report with the given code and every other field zero; mouse() makes a
// mouse report with code 0 at (x, y) and the given state mask.
TerminalInput::Report key(int code) { return {false, code, 0, 0, 0}; }
TerminalInput::Report mouse(int x, int y, unsigned long state) { return {true, 0, x, y, state}; }

// A world per test comes from WorldFixture. The TerminalInput member keeps its state across passes
// (keys down, buttons held, pointer place), so the tests below run their passes in order against
// it.
class TerminalInputPasses : public zp_test::WorldFixture {
 protected:
  // Delivers one pass through the input manager to the recorder; what it got.
  std::vector<InputRecord> pass(const std::vector<TerminalInput::Report>& reports) {
    // deliver turns the reports into events through the input manager singleton, which reaches the
    // recorder; each expected list holds only the current pass's events, so take() yields one pass
    // at a time.
    input.deliver(reports, zp::InputManager::getInstance());
    return p_recorder->take();
  }
  // The base is set up first, then the recorder is made. TerminalTextPasses replaces this and
  // calls WorldFixture::SetUp itself, so there only its text-keeping recorder exists.
  void SetUp() override {
    zp_test::WorldFixture::SetUp();
    p_recorder = new zp_test::InputRecorder();
  }

  TerminalInput input;
  zp_test::InputRecorder* p_recorder = nullptr;
};

// The third, empty pass gives nothing: once released, a key is no longer down and has nothing to
// release.
TEST_F(TerminalInputPasses, AKeyIsPressedAndDownInItsPassAndReleasedInTheNext) {
  EXPECT_EQ(pass({key('a')}),
            (std::vector<InputRecord>{keyRecord(K::KEY_PRESSED, K::A), keyRecord(K::KEY_DOWN, K::A)}));
  EXPECT_TRUE(input.isKeyDown(K::A));
  EXPECT_EQ(pass({}), (std::vector<InputRecord>{keyRecord(K::KEY_RELEASED, K::A)}));
  EXPECT_FALSE(input.isKeyDown(K::A));
  EXPECT_EQ(pass({}), (std::vector<InputRecord>{}));
}

// The first pass leaves UP down. Reported again in the next pass, it gets no release, and the two
// reports give two presses but only one down.
TEST_F(TerminalInputPasses, AKeyReportedAgainInTheNextPassStaysDownWithoutARelease) {
  pass({key(CODE_UP)});
  // A terminal repeats a held key: each report is a press, and the key stays down.
  EXPECT_EQ(pass({key(CODE_UP), key(CODE_UP)}),
            (std::vector<InputRecord>{keyRecord(K::KEY_PRESSED, K::UPARROW), keyRecord(K::KEY_PRESSED, K::UPARROW),
                                      keyRecord(K::KEY_DOWN, K::UPARROW)}));
  EXPECT_TRUE(input.isKeyDown(K::UPARROW));
}

// X, down from the first pass, is released before anything else. The presses follow the order of
// the reports (b, 27, '1'), while the downs come ESCAPE, B, NUM1: the order in which keys down are
// scanned, not their arrival.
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

// HOME and '!' map to UNDEFINED_KEY, so they give no press, no down and no later release.
TEST_F(TerminalInputPasses, CodesWithoutAnEngineKeyAreLeftOut) {
  EXPECT_EQ(pass({key(CODE_HOME), key('!')}), (std::vector<InputRecord>{}));
}

// A move is reported only when the pointer's place changes: the press at (10, 5) right after the
// motion to (10, 5) gives no second MOVED. A press gives CLICKED and then PRESSED, and every pass
// while held gives PRESSED at the current place. A release gives no event of its own; only the
// move to (15, 7) is reported.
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

// Each press at (8, 4) starts with a MOVED because reset() at the end of the previous case returns
// the input to its start. Without it the pointer would already be at (8, 4) and no move would be
// expected.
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

// With the left held, a right press gives CLICKED and PRESSED as LEFT and adds PRESSED for RIGHT.
// In the last pass the right is released and pressed again; the reports apply in order, so it ends
// down and is clicked as RIGHT, the left being up by then. 7 is none of the buttons and is never
// down.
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

// The recorder singleton writes to a temporary file; start returns 0 on success, and beginRun
// comes before the passes. The second, empty pass adds the release of A and the held left button.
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

class TerminalTextPasses : public TerminalInputPasses {
 protected:
  void SetUp() override {
    zp_test::WorldFixture::SetUp();
    // The flag makes the recorder keep text events as well, as the expected lists below show.
    p_recorder = new zp_test::InputRecorder(true);
  }
};

// Builds the report a character read would give, through reportOf.
TerminalInput::Report typed(char32_t code_point) { return TerminalInput::reportOf(static_cast<int>(code_point), true); }

TEST_F(TerminalTextPasses, EachCharacterGivesItsKeyIfAnyThenItsTextAndControlsGiveTheirKeysAlone) {
  // 'a' gives its key press and then its text. é and Ą have no key, so they give text alone (its
  // UTF-8 bytes as the second field), and so does '!', which maps to no key. '\r' is a control and
  // gives its key alone. The downs then come in scan order.
  EXPECT_EQ(pass({typed(U'a'), typed(U'\u00E9'), typed(U'\u0104'), typed(U'!'), typed(U'\r'), key(CODE_LEFT)}),
            (std::vector<InputRecord>{keyRecord(K::KEY_PRESSED, K::A), textRecord(U'a', "a"),
                                      textRecord(U'\u00E9', "\xC3\xA9"), textRecord(U'\u0104', "\xC4\x84"),
                                      textRecord(U'!', "!"), keyRecord(K::KEY_PRESSED, K::RETURN),
                                      keyRecord(K::KEY_PRESSED, K::LEFTARROW), keyRecord(K::KEY_DOWN, K::LEFTARROW),
                                      keyRecord(K::KEY_DOWN, K::RETURN), keyRecord(K::KEY_DOWN, K::A)}));
  // Text holds no key down: only the keys are released in the next pass.
  EXPECT_EQ(pass({}), (std::vector<InputRecord>{keyRecord(K::KEY_RELEASED, K::A), keyRecord(K::KEY_RELEASED, K::RETURN),
                                                keyRecord(K::KEY_RELEASED, K::LEFTARROW)}));
}

class TerminalKeyboard : public zp_test::TerminalFixture {
 protected:
  // The log's text lines, each with its step.
  static std::vector<std::pair<int, std::string>> textLines(const std::vector<zp_test::LogLine>& lines) {
    // Keeps the log lines whose message starts with "text ", each paired with the step it was
    // written at, so that the steps can be compared between a run and its replay.
    std::vector<std::pair<int, std::string>> text;
    for (const zp_test::LogLine& line : lines)
      if (line.message.compare(0, 5, "text ") == 0) text.emplace_back(line.step, line.message);
    return text;
  }
};

TEST_F(TerminalKeyboard, TextTypedInARealTerminalReachesAGameObjectAsCharacters) {
  launchProbe();
  // The probe's screen shows "centred" once its loop is running; the capture printed on failure
  // shows what the terminal held instead.
  ASSERT_TRUE(p_tmux->waitForText("centred", 30)) << p_tmux->capture();
  p_tmux->type("\xC3\xA9 \xCE\xA9 \xE6\xBC\xA2");
  // waitForLogged waits up to the given seconds for the message and gives its step, or a negative
  // number if it never comes. The last character typed is the one awaited, so every earlier
  // character has been logged by then.
  ASSERT_GE(waitForLogged("text U+6F22 \xE6\xBC\xA2", 10), 0);
  std::vector<std::string> text;
  std::vector<std::string> keys;
  for (const auto& entry : log()) {
    if (entry.second.compare(0, 5, "text ") == 0) text.push_back(entry.second);
    // Keeps each key line up to " down", dropping the down flag so that a press reads "key <k>
    // action 0".
    if (entry.second.compare(0, 4, "key ") == 0) keys.push_back(entry.second.substr(0, entry.second.find(" down")));
  }
  EXPECT_EQ(text, (std::vector<std::string>{"text U+00E9 \xC3\xA9", "text U+0020  ", "text U+03A9 \xCE\xA9",
                                            "text U+0020  ", "text U+6F22 \xE6\xBC\xA2"}));
  // The two spaces are keys as they always were; the other characters have none.
  std::vector<std::string> presses;
  for (const std::string& k : keys)
    if (k.find(" action 0") != std::string::npos) presses.push_back(k);
  EXPECT_EQ(presses, (std::vector<std::string>{"key 0 action 0", "key 0 action 0"}));
  p_tmux->keys({"q"});
  int status = -1;
  ASSERT_TRUE(p_tmux->waitForExit(30, status));
  EXPECT_EQ(status, 0);
  expectGivenBack();
}

TEST_F(TerminalKeyboard, TextTypedInATerminalIsReplayedHeadlessAtTheStepsItWasTyped) {
  const char* binary_dir = std::getenv("ZP_BINARY_DIR");
  ASSERT_NE(binary_dir, nullptr);
  const std::string probe = std::string(binary_dir) + "/tests/zp_terminal_probe";
  const std::string recording = run_dir + "/typed.zpr";
  // ZEPHEL_RECORD makes the probe record its input into the given file while it runs in the
  // terminal.
  launch(probe, 80, 24, {"ZEPHEL_RECORD=" + recording});
  ASSERT_TRUE(p_tmux->waitForText("centred", 30)) << p_tmux->capture();
  // In two bursts, so that the text falls in more than one step.
  p_tmux->type("\xC3\xA9 \xCE\xA9");
  ASSERT_GE(waitForLogged("text U+03A9 \xCE\xA9", 10), 0);
  zp_test::pause(300);
  p_tmux->type("\xE6\xBC\xA2!");
  ASSERT_GE(waitForLogged("text U+0021 !", 10), 0);
  p_tmux->keys({"q"});
  int status = -1;
  ASSERT_TRUE(p_tmux->waitForExit(30, status));
  ASSERT_EQ(status, 0);
  const std::vector<std::pair<int, std::string>> typed_text = textLines(zp_test::readGameLog(run_dir + "/zephel.log"));
  // Six lines: é, space and Ω from the first burst, the two characters of the second, and the q
  // typed to quit.
  ASSERT_EQ(typed_text.size(), 6u) << "with the q that ended it";
  // The first text line comes at an earlier step than the last, so the recorded text spans more
  // than one step.
  EXPECT_LT(typed_text.front().first, typed_text.back().first);
  std::ifstream in(recording);
  std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* entry : {" text U+00E9\n", " text U+0020\n", " text U+03A9\n", " text U+6F22\n", " text U+0021\n"})
    EXPECT_NE(file.find(entry), std::string::npos) << entry << " not in\n" << file;

  // Without a display the replay runs headless, in a folder of its own.
  const std::string replay_dir = zp_test::tempDir() + "/replay-run";
  std::filesystem::create_directories(replay_dir);
  // DISPLAY is emptied so the replay has no window, and the audio library gets its null driver.
  std::vector<std::string> env = {"ZEPHEL_REPLAY=" + recording, "DISPLAY=", "ALSOFT_DRIVERS=null"};
  const char* preload = std::getenv("ZP_GAME_PRELOAD");
  // The preload is passed on only when the variable is set and not empty.
  if (preload != nullptr && *preload != '\0') env.push_back(std::string("LD_PRELOAD=") + preload);
  const pid_t pid = zp_test::spawn({probe}, replay_dir, env);
  ASSERT_GT(pid, 0);
  int wait_status = 0;
  ASSERT_EQ(waitpid(pid, &wait_status, 0), pid);
  EXPECT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0) << wait_status;
  const std::vector<zp_test::LogLine> replayed = zp_test::readGameLog(replay_dir + "/zephel.log");
  // The replay must log the same text at the same steps as the typed run.
  EXPECT_EQ(textLines(replayed), typed_text);
  bool complete = false;
  for (const zp_test::LogLine& line : replayed)
    complete = complete || line.message.rfind("Replayer::endRun(): Replay complete:", 0) == 0;
  EXPECT_TRUE(complete);
}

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
    // Keeps the step of the last "down" line for the key, or -1 if none was logged.
    for (const auto& entry : log())
      if (entry.second == prefix + "2 down 1") down = entry.first;
    // As in the window, F11 and F12 are not among the keys reported held.
    EXPECT_EQ(down, k.key == K::F12 ? -1 : pressed);
    // The release must come exactly one step after the press.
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
  // A move alone logs action 2 with button -1, and "left 0" because no button is held.
  ASSERT_GE(waitForLogged("mouse action 2 button -1 at 20.0 10.0 left 0", 10), 0);
  p_tmux->mouse(zp_test::Tmux::PRESS, 20, 10);
  const int clicked = waitForLogged("mouse action 0 button 0 at 20.0 10.0 left 1", 10);
  ASSERT_GE(clicked, 0);
  // The hold (action 1) is logged at the same step as the click (action 0).
  EXPECT_EQ(waitForLogged("mouse action 1 button 0 at 20.0 10.0 left 1", 5), clicked);
  p_tmux->mouse(zp_test::Tmux::DRAG, 25, 12);
  const int dragged = waitForLogged("mouse action 2 button -1 at 25.0 12.0 left 1", 10);
  ASSERT_GT(dragged, clicked);
  // Dragging logs the move and then the hold at the new place, both at one step.
  EXPECT_EQ(waitForLogged("mouse action 1 button 0 at 25.0 12.0 left 1", 5), dragged);
  p_tmux->mouse(zp_test::Tmux::RELEASE, 26, 12);
  // The pointer gets to the place of the release before the button goes up.
  const int released = waitForLogged("mouse action 2 button -1 at 26.0 12.0 left 1", 10);
  ASSERT_GT(released, dragged);
  // No hold is reported after the release.
  p_tmux->keys({"q"});
  int status = -1;
  ASSERT_TRUE(p_tmux->waitForExit(30, status));
  // No hold may be logged at the release step itself or at any step after it.
  for (const auto& entry : log()) {
    const bool held = entry.second.rfind("mouse action 1", 0) == 0;
    EXPECT_FALSE(entry.first >= released && held) << entry.second;
  }
  expectGivenBack();
}

}  // namespace
