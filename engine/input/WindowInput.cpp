/*
 * Turns the SFML window's queued events into engine events in arrival order, and handles closing,
 * resizing, Alt+Enter and the configured screenshot key on the way. While the window has the
 * focus, one platform reading of the keyboard and pointer then yields PRESSED for each held button
 * and KEY_DOWN for each key of HELD_KEYS found down. isKeyDown and isButtonDown instead ask SFML
 * at the moment they are called, so they may differ from what the pass delivered, and they answer
 * false whenever the window lacks the focus or is absent.
 */
#include "input/WindowInput.h"

#include <string>

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>

#include <zephel/core/Config.h>
#include <zephel/core/LogManager.h>
#include <zephel/events/EventKeyboard.h>
#include <zephel/events/EventMouse.h>
#include <zephel/events/EventText.h>
#include <zephel/graphics/DisplayManager.h>
#include <zephel/input/InputManager.h>
#include "platform/platform.h"

namespace zp {

namespace {

// Pairs an SFML key with its engine key; a key outside HELD_KEYS never gets KEY_DOWN, and except
// for F11 and F12, isKeyDown answers false for it.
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

// Window pixels to the display's spaces, used both for event positions and for the pointer of the
// held-button reports.
Vector toSpaces(int pixel_x, int pixel_y) {
  return DisplayManager::getInstance().windowToSpaces(Vector(static_cast<float>(pixel_x), static_cast<float>(pixel_y)));
}

// The configured screenshot key as SFML's, or Unknown when it is off.
sf::Keyboard::Key screenshotKey() {
  // Read from the configuration on every key press; only "F1" to "F15", spelled exactly so, name a
  // key, and any other setting turns screenshots off.
  const std::string name = Config::getInstance().getScreenshotKey();
  for (int f = 1; f <= 15; f++) {
    if (name == "F" + std::to_string(f)) return static_cast<sf::Keyboard::Key>(sf::Keyboard::F1 + (f - 1));
  }
  return sf::Keyboard::Unknown;
}

// Whether the window is there and has the keyboard focus.
bool windowFocused() {
  // False when there is no window as well as when it lacks the focus.
  sf::RenderWindow* p_window = DisplayManager::getInstance().peekWindow();
  return p_window != nullptr && platform::windowHasFocus(p_window->getSystemHandle());
}

}  // namespace

void WindowInput::getInput(InputManager& manager) {
  sf::RenderWindow* p_window = DisplayManager::getInstance().peekWindow();
  // Without a window no event is read and no held state is reported.
  if (p_window == nullptr) {
    LogManager::getInstance().writeLog("InputManager::getInput(): DisplayManager unexpectedly returned null window!");
    return;
  }

  sf::Event event;
  while (p_window->pollEvent(event)) {
    switch (event.type) {
      case sf::Event::Closed:
        manager.deliverClose();
        // Whatever is still queued waits for the next pass; no held state now.
        return;
      // The display manager follows the new size before any later event of the same pass is
      // handled.
      case sf::Event::Resized:
        DisplayManager::getInstance().updateWindowSize(static_cast<int>(event.size.width),
                                                       static_cast<int>(event.size.height));
        break;
      case sf::Event::KeyPressed: {
        // Alt+Enter is the window's own: full screen and back.
        if (event.key.code == sf::Keyboard::Enter && event.key.alt) {
          DisplayManager::getInstance().toggleFullscreen();
          // Alt+Enter toggles full screen and delivers no key event, and the screenshot check is
          // skipped for it.
          break;
        }
        // The check against Unknown keeps a key SFML cannot name from matching a screenshot
        // setting that is off.
        if (event.key.code != sf::Keyboard::Unknown && event.key.code == screenshotKey())
          DisplayManager::getInstance().takeScreenshot();
        // The screenshot key still reaches the game as an ordinary key press.
        EventKeyboard keyboard_event = manager.toEventKeyboard(event.key);
        keyboard_event.setKeyboardAction(Keyboard::KEY_PRESSED);
        manager.deliver(&keyboard_event);
        break;
      }
      case sf::Event::KeyReleased: {
        // Releases are delivered as they come; the window reports them itself, unlike the
        // terminal.
        EventKeyboard keyboard_event = manager.toEventKeyboard(event.key);
        keyboard_event.setKeyboardAction(Keyboard::KEY_RELEASED);
        manager.deliver(&keyboard_event);
        break;
      }
      case sf::Event::TextEntered: {
        // The layout, Shift and dead keys have had their say: this is the
        // character. Control characters (Enter, Tab, Backspace, Escape)
        // stay the key events they also are.
        const char32_t code_point = static_cast<char32_t>(event.text.unicode);
        if (!EventText::isText(code_point)) break;
        EventText text_event(code_point);
        manager.deliver(&text_event);
        break;
      }
      case sf::Event::MouseMoved: {
        // MOVED carries no button, only the new position.
        EventMouse mouse_event;
        mouse_event.setMouseAction(Mouse::MOVED);
        mouse_event.setMouseButton(Mouse::UNDEFINED_MOUSE_BUTTON);
        mouse_event.setMousePosition(toSpaces(event.mouseMove.x, event.mouseMove.y));
        manager.deliver(&mouse_event);
        break;
      }
      case sf::Event::MouseButtonPressed: {
        // The live button state overrides the event's own button, left over
        // right and middle over both.
        int button = Mouse::UNDEFINED_MOUSE_BUTTON;
        // A right press while the left is held reports LEFT; a left press whose button is already
        // up when the queue is read reports UNDEFINED_MOUSE_BUTTON.
        if (event.mouseButton.button == sf::Mouse::Right) button = Mouse::RIGHT;
        if (sf::Mouse::isButtonPressed(sf::Mouse::Left)) button = Mouse::LEFT;
        if (sf::Mouse::isButtonPressed(sf::Mouse::Middle)) button = Mouse::MIDDLE;
        EventMouse mouse_event;
        mouse_event.setMouseAction(Mouse::CLICKED);
        mouse_event.setMouseButton(button);
        mouse_event.setMousePosition(toSpaces(event.mouseButton.x, event.mouseButton.y));
        manager.deliver(&mouse_event);
        break;
      }
      // Button releases, the wheel and focus changes deliver nothing; a button's hold ends only
      // when the held reading no longer finds it down.
      default:
        break;
    }
  }

  // One reading of the keyboard and the pointer for the whole scan: asking
  // key by key took some seventy round trips to the X server a pass.
  platform::InputState state;
  platform::readInputState(p_window->getSystemHandle(), state);
  // Without the focus no held state is reported, though the queued events above were still
  // delivered.
  if (!state.focused) return;
  EventMouse held_button;
  held_button.setMouseAction(Mouse::PRESSED);
  // The position comes from this reading of the pointer, not from the last mouse event.
  held_button.setMousePosition(toSpaces(state.pointer_x, state.pointer_y));
  const struct {
    sf::Mouse::Button sfml_button;
    Mouse::Button button;
  } buttons[] = {{sf::Mouse::Left, Mouse::LEFT}, {sf::Mouse::Right, Mouse::RIGHT}, {sf::Mouse::Middle, Mouse::MIDDLE}};
  for (const auto& b : buttons) {
    if (platform::isButtonDown(state, b.sfml_button)) {
      held_button.setMouseButton(b.button);
      manager.deliver(&held_button);
    }
  }

  // KEY_DOWN follows in HELD_KEYS order, one event per held key per pass.
  for (const HeldKey& held : HELD_KEYS) {
    if (platform::isKeyDown(state, held.sfml_key)) {
      EventKeyboard keyboard_event;
      keyboard_event.setKeyboardAction(Keyboard::KEY_DOWN);
      keyboard_event.setKey(held.key);
      manager.deliver(&keyboard_event);
    }
  }
}

// Asks SFML live, not the pass's reading, so a key let go since the scan already answers false.
bool WindowInput::isKeyDown(int key) const {
  if (!windowFocused()) return false;
  // F11 and F12 are not in the scan but are keys all the same.
  if (key == Keyboard::F11) return sf::Keyboard::isKeyPressed(sf::Keyboard::F11);
  if (key == Keyboard::F12) return sf::Keyboard::isKeyPressed(sf::Keyboard::F12);
  for (const HeldKey& held : HELD_KEYS) {
    if (held.key == key) return sf::Keyboard::isKeyPressed(held.sfml_key);
  }
  // A key outside HELD_KEYS other than F11 and F12 is never reported down.
  return false;
}

// A live query like isKeyDown; any other button value answers false.
bool WindowInput::isButtonDown(int button) const {
  if (!windowFocused()) return false;
  if (button == Mouse::LEFT) return sf::Mouse::isButtonPressed(sf::Mouse::Left);
  if (button == Mouse::RIGHT) return sf::Mouse::isButtonPressed(sf::Mouse::Right);
  if (button == Mouse::MIDDLE) return sf::Mouse::isButtonPressed(sf::Mouse::Middle);
  return false;
}

}  // namespace zp
