/// \class zp::InputManager
/// Turns the window's input into keyboard, text and mouse events, once per
/// pass of the game loop, for the objects that registered for them. A
/// singleton; it reads the window that the display manager owns.
///
/// An object that wants keys, typed text and the mouse registers for them:
/// \code
/// registerInterest(zp::KEYBOARD_EVENT);  // "zp-keyboard": EventKeyboard
/// registerInterest(zp::TEXT_EVENT);      // "zp-text": EventText, the characters typed
/// registerInterest(zp::MSE_EVENT);       // "zp-mouse": EventMouse
/// \endcode
#pragma once

#include <memory>
#include <string>

#include <SFML/Window/Event.hpp>

#include <zephel/core/Manager.h>
#include <zephel/events/EventKeyboard.h>

namespace zp {

class InputSource;
class NoInput;
class ReplayInput;
class TerminalInput;
class WebInput;
class WindowInput;

class InputManager : public Manager {
 public:
  /// The one instance, created at the first call and alive until the program exits.
  static InputManager& getInstance();

  /// Exactly "zp-keyboard", "zp-mouse" and "zp-text".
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
  /// While a replay plays (Replayer), delivers the recorded events of the step
  /// instead, headless or not; the window's own events (or the terminal's
  /// keys) are then read and dropped, and closing the window stops the replay.
  ///
  /// Held keys and buttons are reported only while the game's window has the
  /// keyboard focus: what is typed into another window is not the game's.
  ///
  /// After SIGINT or SIGTERM (see GameManager::startUp) every pass ends the
  /// game as a closed window does, headless too: the first writes
  /// "InputManager::getInput(): Stopped by signal %d. Setting game over." and
  /// is recorded as a close; a replay stops with "Replayer::stop(): Stopped by
  /// signal %d. Replay stopped.".
  void getInput();

  /// Delivers an input event (keyboard, text or mouse) to the objects interested in
  /// it, whatever its source, and writes it to the recording when the game is
  /// being recorded. Every input event goes through here. Returns the number
  /// of handlers called.
  int deliver(const Event* p_event);
  /// The window was closed: writes the level-1 line "InputManager::getInput():
  /// Window close event. Setting game over.", records it and sets game over.
  void deliverClose();
  /// Whether the mouse button (a Mouse::Button) is held now, for a game that
  /// polls it instead of waiting for events. Reads the mouse (in a terminal,
  /// from its mouse reports of the passes so far; false when headless), or, in a replay, gives what the recording read
  /// at this point; a recording notes every change. In a window, false while
  /// another window has the keyboard focus.
  bool isButtonDown(int button);

  /// A keyboard event for the key, its action left undefined. Keys without an
  /// engine meaning get the code + 97.
  EventKeyboard toEventKeyboard(sf::Event::KeyEvent key_event) const;

  /// Whether the key (a Keyboard::Key) is down now. In a window, as the
  /// keyboard says; in a terminal, which reports presses only, a key is down
  /// in the pass that read its press and released in the next.
  /// @return false in headless mode, during a replay, for keys without an
  /// engine meaning, before start-up, and while another window has the
  /// keyboard focus.
  bool isKeyDown(int key) const;

 private:
  InputManager();

  // The signal whose stop was last reported; 0 before any.
  int stop_reported;
  // The places input comes from, each made at the first start-up that needs
  // it; p_source is the one chosen at start-up, null while stopped.
  std::unique_ptr<WindowInput> p_window_input;
  std::unique_ptr<TerminalInput> p_terminal;
  std::unique_ptr<ReplayInput> p_replay_input;
  std::unique_ptr<NoInput> p_no_input;
  std::unique_ptr<WebInput> p_web_input;
  InputSource* p_source;
};

}  // namespace zp
