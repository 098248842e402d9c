// Turns the window's input into keyboard and mouse events, once per pass of the
// game loop, for the objects that registered for them. A singleton; it reads
// the window that the display manager owns.
#pragma once

#include <memory>
#include <string>

#include <SFML/Window/Event.hpp>

#include <zephel/core/Manager.h>
#include <zephel/events/EventKeyboard.h>

namespace zp {

class TerminalInput;

class InputManager : public Manager {
 public:
  static InputManager& getInstance();

  // Exactly "zp-keyboard" and "zp-mouse".
  bool isValid(std::string event_name) const override;
  ~InputManager() override;
  // Turns the window's key repeat off, so a held key is reported by the held-key
  // scan instead. 0, or -1 when the display manager is not started.
  int startUp() override;
  void shutDown() override;

  // One pass: the queued window events in arrival order, then the held mouse
  // buttons, then the held keys. Closing the window sets game over and ends
  // the pass at once. Does nothing in headless mode.
  void getInput();

  // A keyboard event for the key, its action left undefined. Keys without an
  // engine meaning get the code + 97.
  EventKeyboard toEventKeyboard(sf::Event::KeyEvent key_event) const;

  /// Whether the key (a Keyboard::Key) is down now. In a window, as the
  /// keyboard says; in a terminal, which reports presses only, a key is down
  /// in the pass that read its press and released in the next.
  /// @return false in headless mode, for keys without an engine meaning, and
  /// before start-up.
  bool isKeyDown(int key) const;
  /// Whether the mouse button (a Mouse::Button) is held now: in a window as
  /// the mouse says, in a terminal from its mouse reports of the passes so far.
  /// @return false in headless mode, without a window or a terminal, and
  /// for other values.
  bool isButtonDown(int button) const;

 private:
  InputManager();

  // The terminal's keys and mouse in terminal mode; null otherwise.
  std::unique_ptr<TerminalInput> p_terminal;
};

}  // namespace zp
