/*
 * Holds the key and action of one keyboard event. Both start at -1 (undefined) until the sender
 * sets them, and the type is set to KEYBOARD_EVENT.
 */
#include <zephel/events/EventKeyboard.h>

namespace zp {

EventKeyboard::EventKeyboard()
    : key_val(Keyboard::UNDEFINED_KEY), keyboard_action(Keyboard::UNDEFINED_KEYBOARD_ACTION) {
  setType(KEYBOARD_EVENT);
}

void EventKeyboard::setKey(int new_key) { key_val = new_key; }

int EventKeyboard::getKey() const { return key_val; }

void EventKeyboard::setKeyboardAction(int new_action) { keyboard_action = new_action; }

int EventKeyboard::getKeyboardAction() const { return keyboard_action; }

}  // namespace zp
