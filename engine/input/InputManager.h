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
  /// While a replay plays (Replayer), delivers the recorded events of the step
  /// instead, headless or not; the window's own events are then read and
  /// dropped, and closing the window stops the replay.
  void getInput();

  /// Delivers an input event (keyboard or mouse) to the objects interested in
  /// it, whatever its source, and writes it to the recording when the game is
  /// being recorded. Every input event goes through here. Returns the number
  /// of handlers called.
  int deliver(const Event* p_event);
  /// The window was closed: writes the level-1 line "InputManager::getInput():
  /// Window close event. Setting game over.", records it and sets game over.
  void deliverClose();
  /// Whether the mouse button (a Mouse::Button) is held now, for a game that
  /// polls it instead of waiting for events. Reads the mouse (false when
  /// headless), or, in a replay, gives what the recording read at this point;
  /// a recording notes every change.
  bool isButtonDown(int button);

  // A keyboard event for the key, its action left undefined. Keys without an
  // engine meaning get the code + 97.
  EventKeyboard toEventKeyboard(sf::Event::KeyEvent key_event) const;

 private:
  InputManager();
  // A replay's pass: the window's events drained, the recorded ones delivered.
  void replayInput();
};

}  // namespace zp
