/*
 * Runs the engine's input. At start-up it picks one InputSource: nothing when headless, the
 * terminal, a web page or the game window, or a replay when the replayer has a file loaded. After
 * that, each pass only asks that source. Sources hand events back through deliver and
 * deliverClose, which write them to the recorder, when it is recording, with the current step
 * before dispatching them or setting game over. A stop signal from the platform is checked before
 * the source on every pass. The file also ties the keyboard, mouse and text labels to this manager
 * and maps SFML key codes to engine keys.
 */
#include <zephel/input/InputManager.h>

#include <new>
#include <string>

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>

#include <zephel/core/Config.h>
#include <zephel/core/LoopState.h>
#include <zephel/core/LogManager.h>
#include <zephel/events/EventMouse.h>
#include <zephel/events/EventText.h>
#include <zephel/graphics/DisplayManager.h>
#include <zephel/input/Recorder.h>
#include <zephel/input/Replayer.h>
#include "input/InputSource.h"
#include "input/NoInput.h"
#include "input/ReplayInput.h"
#include "input/TerminalInput.h"
#include "input/WebInput.h"
#include "input/WindowInput.h"
#include "platform/platform.h"
#include "platform/signals.h"
#include <zephel/geometry/Vector.h>

namespace zp {

namespace {

// The labels this manager delivers, for Object::registerInterest.
Manager& getInput() { return InputManager::getInstance(); }
const bool claimed_0 = Manager::claim(KEYBOARD_EVENT, getInput);
const bool claimed_1 = Manager::claim(MSE_EVENT, getInput);
const bool claimed_2 = Manager::claim(TEXT_EVENT, getInput);


// The engine key of an SFML key code; codes without an engine meaning (and
// codes outside the enumeration) map to the code + 97, which names no key.
int translateKey(int code) {
  // These three ranges depend on SFML numbering the letters, digits and function keys
  // consecutively; for example sf::Keyboard::C gives Keyboard::A + 2.
  if (code >= sf::Keyboard::A && code <= sf::Keyboard::Z) return Keyboard::A + (code - sf::Keyboard::A);
  // Num0 is handled alone below, since SFML numbers it just before Num1 and the engine's NUM0 does
  // not follow that order.
  if (code >= sf::Keyboard::Num1 && code <= sf::Keyboard::Num9) return Keyboard::NUM1 + (code - sf::Keyboard::Num1);
  if (code >= sf::Keyboard::F1 && code <= sf::Keyboard::F12) return Keyboard::F1 + (code - sf::Keyboard::F1);
  switch (code) {
    case sf::Keyboard::Num0:
      return Keyboard::NUM0;
    case sf::Keyboard::Escape:
      return Keyboard::ESCAPE;
    case sf::Keyboard::LControl:
      return Keyboard::LEFTCONTROL;
    case sf::Keyboard::LShift:
      return Keyboard::LEFTSHIFT;
    case sf::Keyboard::RControl:
      return Keyboard::RIGHTCONTROL;
    case sf::Keyboard::RShift:
      return Keyboard::RIGHTSHIFT;
    case sf::Keyboard::Semicolon:
      return Keyboard::SEMICOLON;
    case sf::Keyboard::Comma:
      return Keyboard::COMMA;
    case sf::Keyboard::Period:
      return Keyboard::PERIOD;
    case sf::Keyboard::Quote:
      return Keyboard::QUOTE;
    case sf::Keyboard::Slash:
      return Keyboard::SLASH;
    case sf::Keyboard::Backslash:
      return Keyboard::BACKSLASH;
    case sf::Keyboard::Tilde:
      return Keyboard::TILDE;
    case sf::Keyboard::Equal:
      return Keyboard::EQUAL;
    case sf::Keyboard::Space:
      return Keyboard::SPACE;
    case sf::Keyboard::Enter:
      return Keyboard::RETURN;
    case sf::Keyboard::Backspace:
      return Keyboard::BACKSPACE;
    case sf::Keyboard::Tab:
      return Keyboard::TAB;
    case sf::Keyboard::Add:
      return Keyboard::PLUS;
    case sf::Keyboard::Subtract:
      return Keyboard::MINUS;
    case sf::Keyboard::Multiply:
      return Keyboard::MULTIPLY;
    case sf::Keyboard::Left:
      return Keyboard::LEFTARROW;
    case sf::Keyboard::Right:
      return Keyboard::RIGHTARROW;
    case sf::Keyboard::Up:
      return Keyboard::UPARROW;
    case sf::Keyboard::Down:
      return Keyboard::DOWNARROW;
    case sf::Keyboard::Pause:
      return Keyboard::PAUSE;
    default:
      break;
  }
  return code + 97;
}


}  // namespace

InputManager::InputManager()
    : stop_reported(0), p_window_input(), p_terminal(), p_replay_input(), p_no_input(), p_source(nullptr) {
  setType("InputManager");
}

InputManager::~InputManager() = default;

InputManager& InputManager::getInstance() {
  static InputManager instance;
  return instance;
}

bool InputManager::isValid(std::string event_name) const {
  return event_name == KEYBOARD_EVENT || event_name == MSE_EVENT || event_name == TEXT_EVENT;
}

int InputManager::startUp() {
  LogManager& log_manager = LogManager::getInstance();
  // Cleared on each start-up, so a stop signal after a restart is reported again.
  stop_reported = 0;
  // Where input comes from is chosen here, once; everything after only calls
  // the source.
  InputSource* p_live = nullptr;
  TerminalInput* p_typed = nullptr;
  // The window and no-input sources are created once and kept across restarts.
  if (!p_window_input || !p_no_input) {
    try {
      p_window_input.reset(new WindowInput());
      p_no_input.reset(new NoInput());
    } catch (const std::bad_alloc&) {
      log_manager.writeLog("InputManager::startUp(): Unable to allocate input.");
      return -1;
    }
  }
  // The headless path skips the already-started check and the display check, so it does not need a
  // display manager.
  if (Config::getInstance().getHeadless()) {
    log_manager.writeLog(1, "InputManager::startUp(): not doing input since in headless mode.");
    p_live = p_no_input.get();
  } else {
    // An early return here keeps the current source as it is.
    if (isStarted()) {
      log_manager.writeLog("InputManager::startUp(): Already started.");
      return 0;
    }
    DisplayManager& display_manager = DisplayManager::getInstance();
    if (!display_manager.isStarted()) {
      log_manager.writeLog(
          "InputManager::startUp(): Error starting InputManager. DisplayManager must be started first.");
      return -1;
    }
    sf::RenderWindow* p_game_window = display_manager.peekWindow();
    if (display_manager.isTerminal()) {
      if (!p_terminal) {
        try {
          p_terminal.reset(new TerminalInput());
        } catch (const std::bad_alloc&) {
          log_manager.writeLog("InputManager::startUp(): Unable to allocate terminal input.");
          return -1;
        }
      }
      // The terminal source is reused across start-ups and reset each time.
      p_terminal->reset();
      log_manager.writeLog(2, "InputManager::startUp(): reading keys and mouse from the terminal.");
      p_live = p_terminal.get();
      p_typed = p_terminal.get();
    } else if (Config::getInstance().getDisplay() == "web") {
      if (!p_web_input) {
        try {
          p_web_input.reset(new WebInput());
        } catch (const std::bad_alloc&) {
          log_manager.writeLog("InputManager::startUp(): Unable to allocate web input.");
          return -1;
        }
      }
      log_manager.writeLog(2, "InputManager::startUp(): reading keys and mouse from the player's page.");
      p_live = p_web_input.get();
    } else {
      if (p_game_window == nullptr) {
        log_manager.writeLog(
            "InputManager::startUp(): Warning - DisplayManager unexpectedly returned null window! Cannot disable "
            "keyboard repeat.");
      } else {
        p_game_window->setKeyRepeatEnabled(false);
        log_manager.writeLog(2, "InputManager::startUp(): Keyboard repeated disabled.");
      }
      p_live = p_window_input.get();
    }
  }
  try {
    // A replay source is made again on every start-up; it is given the terminal source in terminal
    // mode and null otherwise.
    p_replay_input.reset(new ReplayInput(p_typed));
  } catch (const std::bad_alloc&) {
    log_manager.writeLog("InputManager::startUp(): Unable to allocate input.");
    return -1;
  }
  // A loaded replay takes precedence over the live source, while the live setup above, such as
  // turning key repeat off, has still been done.
  p_source = Replayer::getInstance().isLoaded() ? static_cast<InputSource*>(p_replay_input.get()) : p_live;
  // The base start-up comes last, so isStarted stays false whenever an earlier step returned -1.
  Manager::startUp();
  log_manager.writeLog(5, "InputManager::startUp(): successfully started.");
  return 0;
}

void InputManager::shutDown() {
  LogManager& log_manager = LogManager::getInstance();
  // Key repeat is restored only when the display still has a window.
  sf::RenderWindow* p_game_window = DisplayManager::getInstance().peekWindow();
  if (p_game_window != nullptr) {
    p_game_window->setKeyRepeatEnabled(true);
    log_manager.writeLog(2, "InputManager::shutDown(): Keyboard repeat enabled.");
  }
  // The sources stay allocated; clearing p_source makes every query answer false until the next
  // startUp.
  p_source = nullptr;
  Manager::shutDown();
  log_manager.writeLog(5, "InputManager::shutDown(): successfully stopped.");
}

EventKeyboard InputManager::toEventKeyboard(sf::Event::KeyEvent key_event) const {
  EventKeyboard keyboard_event;
  const int code = static_cast<int>(key_event.code);
  const int key = translateKey(code);
  keyboard_event.setKey(key);
  LogManager::getInstance().writeLog(15, "InputManager::toEventKeyboard(): Keyboard event '%c' (%d)", key, code);
  return keyboard_event;
}

int InputManager::deliver(const Event* p_event) {
  Recorder& recorder = Recorder::getInstance();
  // The event is recorded with the loop's current step before it is dispatched.
  if (recorder.isRecording()) recorder.recordEvent(LoopState::getInstance().getStepCount(), p_event);
  return onEvent(p_event);
}

void InputManager::deliverClose() {
  // The close is recorded before game over is set, so the recording also ends with it.
  LogManager::getInstance().writeLog(1, "InputManager::getInput(): Window close event. Setting game over.");
  Recorder& recorder = Recorder::getInstance();
  if (recorder.isRecording()) recorder.recordClose(LoopState::getInstance().getStepCount());
  LoopState::getInstance().setGameOver(true);
}

bool InputManager::isButtonDown(int button) {
  // Every query is passed to the recorder, which writes a line only when the button's state
  // changes.
  const bool down = p_source != nullptr && p_source->isButtonDown(button);
  Recorder& recorder = Recorder::getInstance();
  if (recorder.isRecording()) recorder.recordButton(LoopState::getInstance().getStepCount(), button, down);
  return down;
}

void InputManager::getInput() {
  // The signal is checked before the source on every pass, so no input is read once a stop is
  // pending.
  const int stop_signal = platform::stopSignal();
  if (stop_signal != 0) {
    Replayer& replayer = Replayer::getInstance();
    // During a replay, a signal stops the replayer with a message and returns without setting game
    // over here.
    if (replayer.isLoaded()) {
      replayer.stop("Stopped by signal " + std::to_string(stop_signal) + ".");
      return;
    }
    // The log line and the recorded close happen once for each new signal value, while game over
    // is set again on every pass.
    if (stop_reported != stop_signal) {
      stop_reported = stop_signal;
      LogManager::getInstance().writeLog("InputManager::getInput(): Stopped by signal %d. Setting game over.",
                                         stop_signal);
      Recorder& recorder = Recorder::getInstance();
      if (recorder.isRecording()) recorder.recordClose(LoopState::getInstance().getStepCount());
    }
    LoopState::getInstance().setGameOver(true);
    return;
  }
  if (p_source != nullptr) p_source->getInput(*this);
}

// Unlike button queries, key queries are not written to a recording.
bool InputManager::isKeyDown(int key) const { return p_source != nullptr && p_source->isKeyDown(key); }

}  // namespace zp
