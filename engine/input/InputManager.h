/// \class zp::InputManager
/// Turns the window's input into keyboard and mouse events, once per pass of the
/// game loop, for the objects that registered for them. A singleton; it reads
/// the window that the display manager owns.
///
/// An object that wants keys and the mouse registers for them:
/// \code
/// registerInterest(zp::KEYBOARD_EVENT);  // "zp-keyboard": EventKeyboard
/// registerInterest(zp::MSE_EVENT);       // "zp-mouse": EventMouse
/// \endcode
#pragma once

#include <string>

#include <SFML/Window/Event.hpp>

#include <zephel/core/Manager.h>
#include <zephel/events/EventKeyboard.h>

namespace zp {

class InputManager : public Manager {
 public:
  /// The one instance, created at the first call and alive until the program exits.
  static InputManager& getInstance();

  /// Exactly "zp-keyboard" and "zp-mouse".
  bool isValid(std::string event_name) const override;
  ~InputManager() override;
  // The warning below is longer than a line and stays whole, for grep.
  // clang-format off
  /// Turns the window's key repeat off, so a held key is reported by the held-key
  /// scan instead. 0 (also when already started, with
  /// "InputManager::startUp(): Already started."), or -1 when the display
  /// manager is not started:
  /// "InputManager::startUp(): Error starting InputManager. DisplayManager must be started first.".
  /// A display without a window only warns:
  /// "InputManager::startUp(): Warning - DisplayManager unexpectedly returned null window! Cannot disable keyboard repeat.".
  /// Headless, it starts without looking at the display.
  int startUp() override;
  // clang-format on
  /// Turns the window's key repeat back on.
  void shutDown() override;

  /// One pass: the queued window events in arrival order, then the held mouse
  /// buttons, then the held keys. Closing the window sets game over and ends
  /// the pass at once. Does nothing in headless mode; without a window it
  /// writes "InputManager::getInput(): DisplayManager unexpectedly returned null window!".
  void getInput();

  /// A keyboard event for the key, its action left undefined. Keys without an
  /// engine meaning get the code + 97.
  EventKeyboard toEventKeyboard(sf::Event::KeyEvent key_event) const;

 private:
  InputManager();
};

}  // namespace zp
