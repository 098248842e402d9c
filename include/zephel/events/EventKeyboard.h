/// \class zp::EventKeyboard
/// A key went down, came up or is held; sent by the input manager to the
/// objects registered for "zp-keyboard".
///
/// \code
/// int Hero::eventHandler(const zp::Event* p_event) {
///   if (p_event->getType() != zp::KEYBOARD_EVENT) return 0;
///   auto p_keyboard = static_cast<const zp::EventKeyboard*>(p_event);
///   if (p_keyboard->getKey() == zp::Keyboard::Q && p_keyboard->getKeyboardAction() == zp::Keyboard::KEY_PRESSED)
///     zp::GameManager::getInstance().setGameOver();
///   return 1;
/// }
/// \endcode
#pragma once

#include <zephel/core/Event.h>

namespace zp {

/// The label of EventKeyboard.
inline constexpr const char* KEYBOARD_EVENT = "zp-keyboard";

/// The engine's key codes and keyboard actions.
namespace Keyboard {

/// The keys the engine names. The input manager sends keys it does not name
/// too, with codes above BACKSPACE that match none of these.
enum Key {
  UNDEFINED_KEY = -1,  ///< No key.
  SPACE,
  RETURN,
  ESCAPE,
  TAB,
  LEFTARROW,
  RIGHTARROW,
  UPARROW,
  DOWNARROW,
  PAUSE,
  MINUS,  ///< Subtract on the keypad.
  PLUS,   ///< Add on the keypad.
  TILDE,  ///< The key left of 1 on a US keyboard.
  PERIOD,
  COMMA,
  SLASH,
  EQUAL,
  BACKSLASH,
  MULTIPLY,  ///< Multiply on the keypad.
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
  NUM1,  ///< The digits of the main keyboard, 1 to 9, then 0.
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

/// What happened to the key.
enum Action {
  UNDEFINED_KEYBOARD_ACTION = -1,  ///< Not set.
  KEY_PRESSED,                     ///< The key went down.
  KEY_RELEASED,                    ///< The key came up.
  KEY_DOWN,                        ///< The key is held: sent once per game step while it is.
};

}  // namespace Keyboard

class EventKeyboard : public Event {
 public:
  /// Key and action undefined (-1).
  EventKeyboard();

  /// Sets the key, a Keyboard::Key value.
  virtual void setKey(int new_key);
  /// The key, a Keyboard::Key value (or a code of a key the engine does not name).
  virtual int getKey() const;
  /// Sets the action, a Keyboard::Action value.
  virtual void setKeyboardAction(int new_action);
  /// The action, a Keyboard::Action value.
  virtual int getKeyboardAction() const;

 private:
  int key_val;
  int keyboard_action;
};

}  // namespace zp
