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
#include <zephel/graphics/DisplayManager.h>
#include <zephel/input/Recorder.h>
#include <zephel/input/Replayer.h>
#include "input/TerminalInput.h"
#include "platform/platform.h"
#include "platform/signals.h"
#include <zephel/geometry/Vector.h>

namespace zp {

namespace {

// The labels this manager delivers, for Object::registerInterest.
Manager& getInput() { return InputManager::getInstance(); }
const bool claimed_0 = Manager::claim(KEYBOARD_EVENT, getInput);
const bool claimed_1 = Manager::claim(MSE_EVENT, getInput);

struct HeldKey {
  sf::Keyboard::Key sfml_key;
  Keyboard::Key key;
};

// The keys whose held state is reported each pass, in the order they are
// reported. F11 and F12 are left out on purpose: holding them sends nothing.
const HeldKey HELD_KEYS[] = {
    {sf::Keyboard::Up, Keyboard::UPARROW},
    {sf::Keyboard::Down, Keyboard::DOWNARROW},
    {sf::Keyboard::Left, Keyboard::LEFTARROW},
    {sf::Keyboard::Right, Keyboard::RIGHTARROW},
    {sf::Keyboard::Space, Keyboard::SPACE},
    {sf::Keyboard::Enter, Keyboard::RETURN},
    {sf::Keyboard::Tab, Keyboard::TAB},
    {sf::Keyboard::Escape, Keyboard::ESCAPE},
    {sf::Keyboard::Pause, Keyboard::PAUSE},
    {sf::Keyboard::Subtract, Keyboard::MINUS},
    {sf::Keyboard::Add, Keyboard::PLUS},
    {sf::Keyboard::Tilde, Keyboard::TILDE},
    {sf::Keyboard::Period, Keyboard::PERIOD},
    {sf::Keyboard::Comma, Keyboard::COMMA},
    {sf::Keyboard::Slash, Keyboard::SLASH},
    {sf::Keyboard::Equal, Keyboard::EQUAL},
    {sf::Keyboard::Backslash, Keyboard::BACKSLASH},
    {sf::Keyboard::Multiply, Keyboard::MULTIPLY},
    {sf::Keyboard::Quote, Keyboard::QUOTE},
    {sf::Keyboard::Semicolon, Keyboard::SEMICOLON},
    {sf::Keyboard::LControl, Keyboard::LEFTCONTROL},
    {sf::Keyboard::RControl, Keyboard::RIGHTCONTROL},
    {sf::Keyboard::LShift, Keyboard::LEFTSHIFT},
    {sf::Keyboard::RShift, Keyboard::RIGHTSHIFT},
    {sf::Keyboard::F1, Keyboard::F1},
    {sf::Keyboard::F2, Keyboard::F2},
    {sf::Keyboard::F3, Keyboard::F3},
    {sf::Keyboard::F4, Keyboard::F4},
    {sf::Keyboard::F5, Keyboard::F5},
    {sf::Keyboard::F6, Keyboard::F6},
    {sf::Keyboard::F7, Keyboard::F7},
    {sf::Keyboard::F8, Keyboard::F8},
    {sf::Keyboard::F9, Keyboard::F9},
    {sf::Keyboard::F10, Keyboard::F10},
    {sf::Keyboard::A, Keyboard::A},
    {sf::Keyboard::B, Keyboard::B},
    {sf::Keyboard::C, Keyboard::C},
    {sf::Keyboard::D, Keyboard::D},
    {sf::Keyboard::E, Keyboard::E},
    {sf::Keyboard::F, Keyboard::F},
    {sf::Keyboard::G, Keyboard::G},
    {sf::Keyboard::H, Keyboard::H},
    {sf::Keyboard::I, Keyboard::I},
    {sf::Keyboard::J, Keyboard::J},
    {sf::Keyboard::K, Keyboard::K},
    {sf::Keyboard::L, Keyboard::L},
    {sf::Keyboard::M, Keyboard::M},
    {sf::Keyboard::N, Keyboard::N},
    {sf::Keyboard::O, Keyboard::O},
    {sf::Keyboard::P, Keyboard::P},
    {sf::Keyboard::Q, Keyboard::Q},
    {sf::Keyboard::R, Keyboard::R},
    {sf::Keyboard::S, Keyboard::S},
    {sf::Keyboard::T, Keyboard::T},
    {sf::Keyboard::U, Keyboard::U},
    {sf::Keyboard::V, Keyboard::V},
    {sf::Keyboard::W, Keyboard::W},
    {sf::Keyboard::X, Keyboard::X},
    {sf::Keyboard::Y, Keyboard::Y},
    {sf::Keyboard::Z, Keyboard::Z},
    {sf::Keyboard::Num1, Keyboard::NUM1},
    {sf::Keyboard::Num2, Keyboard::NUM2},
    {sf::Keyboard::Num3, Keyboard::NUM3},
    {sf::Keyboard::Num4, Keyboard::NUM4},
    {sf::Keyboard::Num5, Keyboard::NUM5},
    {sf::Keyboard::Num6, Keyboard::NUM6},
    {sf::Keyboard::Num7, Keyboard::NUM7},
    {sf::Keyboard::Num8, Keyboard::NUM8},
    {sf::Keyboard::Num9, Keyboard::NUM9},
    {sf::Keyboard::Num0, Keyboard::NUM0},
    {sf::Keyboard::Backspace, Keyboard::BACKSPACE},
};

// The engine key of an SFML key code; codes without an engine meaning (and
// codes outside the enumeration) map to the code + 97, which names no key.
int translateKey(int code) {
  if (code >= sf::Keyboard::A && code <= sf::Keyboard::Z) return Keyboard::A + (code - sf::Keyboard::A);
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

Vector toSpaces(int pixel_x, int pixel_y) {
  return pixelsToSpaces(Vector(static_cast<float>(pixel_x), static_cast<float>(pixel_y)));
}

}  // namespace

InputManager::InputManager() : stop_reported(0), p_terminal() { setType("InputManager"); }

InputManager::~InputManager() = default;

InputManager& InputManager::getInstance() {
  static InputManager instance;
  return instance;
}

bool InputManager::isValid(std::string event_name) const {
  return event_name == KEYBOARD_EVENT || event_name == MSE_EVENT;
}

int InputManager::startUp() {
  LogManager& log_manager = LogManager::getInstance();
  stop_reported = 0;
  if (Config::getInstance().getHeadless()) {
    log_manager.writeLog(1, "InputManager::startUp(): not doing input since in headless mode.");
  } else {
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
    sf::RenderWindow* p_window = display_manager.peekWindow();
    if (display_manager.isTerminal()) {
      if (!p_terminal) {
        try {
          p_terminal.reset(new TerminalInput());
        } catch (const std::bad_alloc&) {
          log_manager.writeLog("InputManager::startUp(): Unable to allocate terminal input.");
          return -1;
        }
      }
      p_terminal->reset();
      log_manager.writeLog(2, "InputManager::startUp(): reading keys and mouse from the terminal.");
    } else if (p_window == nullptr) {
      log_manager.writeLog(
          "InputManager::startUp(): Warning - DisplayManager unexpectedly returned null window! Cannot disable "
          "keyboard repeat.");
    } else {
      p_window->setKeyRepeatEnabled(false);
      log_manager.writeLog(2, "InputManager::startUp(): Keyboard repeated disabled.");
    }
  }
  Manager::startUp();
  log_manager.writeLog(5, "InputManager::startUp(): successfully started.");
  return 0;
}

void InputManager::shutDown() {
  LogManager& log_manager = LogManager::getInstance();
  sf::RenderWindow* p_window = DisplayManager::getInstance().peekWindow();
  if (p_window != nullptr) {
    p_window->setKeyRepeatEnabled(true);
    log_manager.writeLog(2, "InputManager::shutDown(): Keyboard repeat enabled.");
  }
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
  if (recorder.isRecording()) recorder.recordEvent(LoopState::getInstance().getStepCount(), p_event);
  return onEvent(p_event);
}

void InputManager::deliverClose() {
  LogManager::getInstance().writeLog(1, "InputManager::getInput(): Window close event. Setting game over.");
  Recorder& recorder = Recorder::getInstance();
  if (recorder.isRecording()) recorder.recordClose(LoopState::getInstance().getStepCount());
  LoopState::getInstance().setGameOver(true);
}

bool InputManager::isButtonDown(int button) {
  const int step = LoopState::getInstance().getStepCount();
  bool down = false;
  Replayer& replayer = Replayer::getInstance();
  if (replayer.isLoaded()) {
    down = replayer.isButtonDown(step, button);
  } else if (Config::getInstance().getHeadless()) {
    down = false;
  } else if (p_terminal && DisplayManager::getInstance().isTerminal()) {
    down = p_terminal->isButtonDown(button);
  } else if (windowFocused()) {
    if (button == Mouse::LEFT) down = sf::Mouse::isButtonPressed(sf::Mouse::Left);
    if (button == Mouse::RIGHT) down = sf::Mouse::isButtonPressed(sf::Mouse::Right);
    if (button == Mouse::MIDDLE) down = sf::Mouse::isButtonPressed(sf::Mouse::Middle);
  }
  Recorder& recorder = Recorder::getInstance();
  if (recorder.isRecording()) recorder.recordButton(step, button, down);
  return down;
}

void InputManager::replayInput() {
  sf::RenderWindow* p_window = DisplayManager::getInstance().peekWindow();
  sf::Event event;
  while (p_window != nullptr && p_window->pollEvent(event))
    if (event.type == sf::Event::Closed) Replayer::getInstance().stop("The window was closed during the replay.");
  // Keys typed during the replay are not the recording's; left unread, they
  // would all reach whatever reads the terminal next.
  if (p_terminal && DisplayManager::getInstance().isTerminal()) p_terminal->drop();
  Replayer::getInstance().replayStep(LoopState::getInstance().getStepCount());
}

bool InputManager::windowFocused() const {
  sf::RenderWindow* p_window = DisplayManager::getInstance().peekWindow();
  return p_window != nullptr && platform::windowHasFocus(p_window->getSystemHandle());
}

void InputManager::getInput() {
  const int stop_signal = platform::stopSignal();
  if (stop_signal != 0) {
    Replayer& replayer = Replayer::getInstance();
    if (replayer.isLoaded()) {
      replayer.stop("Stopped by signal " + std::to_string(stop_signal) + ".");
      return;
    }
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
  if (Replayer::getInstance().isLoaded()) {
    replayInput();
    return;
  }
  if (Config::getInstance().getHeadless()) return;
  if (p_terminal && DisplayManager::getInstance().isTerminal()) {
    p_terminal->getInput(*this);
    return;
  }
  sf::RenderWindow* p_window = DisplayManager::getInstance().peekWindow();
  if (p_window == nullptr) {
    LogManager::getInstance().writeLog("InputManager::getInput(): DisplayManager unexpectedly returned null window!");
    return;
  }

  sf::Event event;
  while (p_window->pollEvent(event)) {
    switch (event.type) {
      case sf::Event::Closed:
        deliverClose();
        // Whatever is still queued waits for the next pass; no held state now.
        return;
      case sf::Event::KeyPressed: {
        EventKeyboard keyboard_event = toEventKeyboard(event.key);
        keyboard_event.setKeyboardAction(Keyboard::KEY_PRESSED);
        deliver(&keyboard_event);
        break;
      }
      case sf::Event::KeyReleased: {
        EventKeyboard keyboard_event = toEventKeyboard(event.key);
        keyboard_event.setKeyboardAction(Keyboard::KEY_RELEASED);
        deliver(&keyboard_event);
        break;
      }
      case sf::Event::MouseMoved: {
        EventMouse mouse_event;
        mouse_event.setMouseAction(Mouse::MOVED);
        mouse_event.setMouseButton(Mouse::UNDEFINED_MOUSE_BUTTON);
        mouse_event.setMousePosition(toSpaces(event.mouseMove.x, event.mouseMove.y));
        deliver(&mouse_event);
        break;
      }
      case sf::Event::MouseButtonPressed: {
        // The live button state overrides the event's own button, left over
        // right and middle over both.
        int button = Mouse::UNDEFINED_MOUSE_BUTTON;
        if (event.mouseButton.button == sf::Mouse::Right) button = Mouse::RIGHT;
        if (sf::Mouse::isButtonPressed(sf::Mouse::Left)) button = Mouse::LEFT;
        if (sf::Mouse::isButtonPressed(sf::Mouse::Middle)) button = Mouse::MIDDLE;
        EventMouse mouse_event;
        mouse_event.setMouseAction(Mouse::CLICKED);
        mouse_event.setMouseButton(button);
        mouse_event.setMousePosition(toSpaces(event.mouseButton.x, event.mouseButton.y));
        deliver(&mouse_event);
        break;
      }
      default:
        break;
    }
  }

  // One reading of the keyboard and the pointer for the whole scan: asking
  // key by key took some seventy round trips to the X server a pass.
  platform::InputState state;
  platform::readInputState(p_window->getSystemHandle(), state);
  if (!state.focused) return;
  EventMouse held_button;
  held_button.setMouseAction(Mouse::PRESSED);
  held_button.setMousePosition(toSpaces(state.pointer_x, state.pointer_y));
  const struct {
    sf::Mouse::Button sfml_button;
    Mouse::Button button;
  } buttons[] = {{sf::Mouse::Left, Mouse::LEFT}, {sf::Mouse::Right, Mouse::RIGHT}, {sf::Mouse::Middle, Mouse::MIDDLE}};
  for (const auto& b : buttons) {
    if (platform::isButtonDown(state, b.sfml_button)) {
      held_button.setMouseButton(b.button);
      deliver(&held_button);
    }
  }

  for (const HeldKey& held : HELD_KEYS) {
    if (platform::isKeyDown(state, held.sfml_key)) {
      EventKeyboard keyboard_event;
      keyboard_event.setKeyboardAction(Keyboard::KEY_DOWN);
      keyboard_event.setKey(held.key);
      deliver(&keyboard_event);
    }
  }
}

bool InputManager::isKeyDown(int key) const {
  // A replay delivers the held keys it recorded; the live keyboard is not its.
  if (Replayer::getInstance().isLoaded()) return false;
  if (Config::getInstance().getHeadless()) return false;
  if (p_terminal && DisplayManager::getInstance().isTerminal()) return p_terminal->isKeyDown(key);
  if (!windowFocused()) return false;
  // F11 and F12 are not in the scan but are keys all the same.
  if (key == Keyboard::F11) return sf::Keyboard::isKeyPressed(sf::Keyboard::F11);
  if (key == Keyboard::F12) return sf::Keyboard::isKeyPressed(sf::Keyboard::F12);
  for (const HeldKey& held : HELD_KEYS) {
    if (held.key == key) return sf::Keyboard::isKeyPressed(held.sfml_key);
  }
  return false;
}

}  // namespace zp
