// A mouse button went down or is held, or the pointer moved; sent by the input
// manager with the pointer's position in view cells.
#pragma once

#include <zephel/events/Event.h>
#include <zephel/world/Vector.h>

namespace zp {

inline constexpr const char* MSE_EVENT = "zp-mouse";

namespace Mouse {

enum Action {
  UNDEFINED_MOUSE_ACTION = -1,
  CLICKED,
  PRESSED,
  MOVED,
};

enum Button {
  UNDEFINED_MOUSE_BUTTON = -1,
  LEFT,
  RIGHT,
  MIDDLE,
};

}  // namespace Mouse

class EventMouse : public Event {
 public:
  EventMouse();

  void setMouseAction(int new_mouse_action);
  int getMouseAction() const;
  void setMouseButton(int new_mouse_button);
  int getMouseButton() const;
  void setMousePosition(Vector new_mouse_xy);
  Vector getMousePosition() const;

 private:
  int mouse_action;
  int mouse_button;
  Vector mouse_xy;
};

}  // namespace zp
