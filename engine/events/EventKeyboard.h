// A key went down, came up or is held; sent by the input manager.
#pragma once

#include <zephel/events/Event.h>

namespace zp {

// The type string the EventKeyboard constructor passes to setType; receivers compare getType()
// against it.
inline constexpr const char* KEYBOARD_EVENT = "zp-keyboard";

namespace Keyboard {

// Keys count up from 0 in the listed order, so SPACE is 0; inserting or reordering a name shifts
// every later value stored as an int.
enum Key {
  UNDEFINED_KEY = -1,
  SPACE,
  RETURN,
  ESCAPE,
  TAB,
  LEFTARROW,
  RIGHTARROW,
  UPARROW,
  DOWNARROW,
  PAUSE,
  MINUS,
  PLUS,
  TILDE,
  PERIOD,
  COMMA,
  SLASH,
  EQUAL,
  BACKSLASH,
  MULTIPLY,
  QUOTE,
  SEMICOLON,
  LEFTCONTROL,
  RIGHTCONTROL,
  LEFTSHIFT,
  RIGHTSHIFT,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  NUM1,
  NUM2,
  NUM3,
  NUM4,
  NUM5,
  NUM6,
  NUM7,
  NUM8,
  NUM9,
  NUM0,
  BACKSPACE,
};

// KEY_PRESSED is 0, KEY_RELEASED 1 and KEY_DOWN 2; -1 means no action has been set.
enum Action {
  UNDEFINED_KEYBOARD_ACTION = -1,
  KEY_PRESSED,
  KEY_RELEASED,
  KEY_DOWN,
};

}  // namespace Keyboard

// Key and action are kept as plain ints, so any value can be stored, not only members of these
// enums.
class EventKeyboard : public Event {
 public:
  EventKeyboard();

  // Virtual, so a subclass may change how the key and action are stored or reported.
  virtual void setKey(int new_key);
  virtual int getKey() const;
  virtual void setKeyboardAction(int new_action);
  virtual int getKeyboardAction() const;

 private:
  int key_val;
  int keyboard_action;
};

}  // namespace zp
