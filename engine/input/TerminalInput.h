// The terminal's keys and mouse reports as the engine's keyboard and mouse
// events, for the input manager in terminal mode, which owns one. Terminals
// report presses but not releases: a key pressed in a pass is down for that
// pass and released in the next, unless the terminal reports it again.
// Internal to the engine: not installed.
#pragma once

#include <vector>

#include <zephel/geometry/Vector.h>
#include "input/InputSource.h"

namespace zp {

class InputManager;

class TerminalInput : public InputSource {
 public:
  /// One thing the terminal reported, as read: a key code and the character
  /// typed, or a mouse report (cell and the curses library's button bits).
  struct Report {
    bool mouse;
    /// A character of ASCII or one of the curses library's KEY_ codes; -1 for
    /// a character past ASCII, which no key has.
    int code;
    int x, y;
    unsigned long state;
    /// The printable character typed (EventText::isText), or 0.
    char32_t text = 0;
  };

  TerminalInput();

  /// The report of what the terminal sent: a character (its code point), or,
  /// when character is false, a KEY_ code of the curses library.
  static Report reportOf(int code, bool character);

  /// The engine key (a Keyboard::Key) of a code the terminal sent: letters of
  /// either case, digits, space, Return, Escape, Tab, Backspace, the arrows,
  /// F1 to F12 and the punctuation that has an engine key.
  /// @return the key, or Keyboard::UNDEFINED_KEY for codes without one.
  static int toEngineKey(int code);

  /// One pass: reads everything the terminal sent since the last pass,
  /// without waiting, and delivers it through the input manager's deliver (see
  /// deliver). A resize report makes the display manager follow the new size.
  void getInput(InputManager& manager) override;
  /// Reads everything the terminal sent since the last pass, without waiting,
  /// and delivers none of it; only a resize is followed.
  void drop();
  /// Delivers one pass's reports, in this order: KEY_RELEASED for each key
  /// down in the last pass that is not reported again; then the reports in
  /// arrival order (KEY_PRESSED for a key, then the text event of the
  /// character typed; for the mouse MOVED when it moved, CLICKED when a button
  /// went down; a release ends the button's hold); then PRESSED for each
  /// button held; then KEY_DOWN for each key down in this pass. Codes without
  /// an engine key give no key event (logged at level 15 when they give no
  /// text either).
  void deliver(const std::vector<Report>& reports, InputManager& manager);

  /// Whether the key (a Keyboard::Key) was pressed in this pass.
  bool isKeyDown(int key) const override;
  /// Whether the button (a Mouse::Button) is held.
  bool isButtonDown(int button) const override;
  /// Forgets the keys and buttons held and where the pointer was.
  void reset();

 private:
  std::vector<int> keys_down;
  bool buttons_down[3];
  Vector pointer;
  bool pointer_known;
  // Kept from pass to pass, so that a pass allocates nothing once warm.
  std::vector<Report> reports;
  std::vector<int> previous_keys;
};

}  // namespace zp
