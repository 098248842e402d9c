// Turns the window's input into keyboard and mouse events, once per pass of the
// game loop, for the objects that registered for them. A singleton; it reads
// the window that the display manager owns.
#pragma once

#include <string>

#include <SFML/Window/Event.hpp>

#include <zephel/core/Manager.h>
#include <zephel/events/EventKeyboard.h>

namespace zp {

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

 private:
  InputManager();
};

}  // namespace zp
