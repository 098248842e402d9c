/*
 * Holds one mouse event: its action, its button and the pointer position. Action and button start
 * at -1 (undefined) and the position at a default Vector. The type is set to MSE_EVENT.
 */
#include <zephel/events/EventMouse.h>

namespace zp {

// A MOVED event may leave the button at -1, since only the sender's setMouseButton changes it.
EventMouse::EventMouse()
    : mouse_action(Mouse::UNDEFINED_MOUSE_ACTION), mouse_button(Mouse::UNDEFINED_MOUSE_BUTTON), mouse_xy() {
  setType(MSE_EVENT);
}

void EventMouse::setMouseAction(int new_mouse_action) { mouse_action = new_mouse_action; }

int EventMouse::getMouseAction() const { return mouse_action; }

void EventMouse::setMouseButton(int new_mouse_button) { mouse_button = new_mouse_button; }

int EventMouse::getMouseButton() const { return mouse_button; }

void EventMouse::setMousePosition(Vector new_mouse_xy) { mouse_xy = new_mouse_xy; }

Vector EventMouse::getMousePosition() const { return mouse_xy; }

}  // namespace zp
