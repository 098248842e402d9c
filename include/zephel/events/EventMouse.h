/// \class zp::EventMouse
/// A mouse button went down or is held, or the pointer moved; sent by the input
/// manager with the pointer's position in view cells to the objects registered
/// for "zp-mouse".
#pragma once

#include <zephel/core/Event.h>
#include <zephel/geometry/Vector.h>

namespace zp {

/// The label of EventMouse.
inline constexpr const char* MSE_EVENT = "zp-mouse";

/// The engine's mouse actions and buttons.
namespace Mouse {

/// What the mouse did.
enum Action {
  UNDEFINED_MOUSE_ACTION = -1,  ///< Not set.
  CLICKED,                      ///< A button went down.
  PRESSED,                      ///< A button is held: sent once per game step per held button.
  MOVED,                        ///< The pointer moved; the button is UNDEFINED_MOUSE_BUTTON.
};

/// Which button.
enum Button {
  UNDEFINED_MOUSE_BUTTON = -1,  ///< None.
  LEFT,                         ///< The left button.
  RIGHT,                        ///< The right button.
  MIDDLE,                       ///< The middle button.
};

}  // namespace Mouse

class EventMouse : public Event {
 public:
  /// Action and button undefined (-1), position (0, 0).
  EventMouse();

  /// Sets the action, a Mouse::Action value.
  void setMouseAction(int new_mouse_action);
  /// The action, a Mouse::Action value.
  int getMouseAction() const;
  /// Sets the button, a Mouse::Button value.
  void setMouseButton(int new_mouse_button);
  /// The button, a Mouse::Button value.
  int getMouseButton() const;
  /// Sets the pointer's position, in view cells.
  void setMousePosition(Vector new_mouse_xy);
  /// The pointer's position in cells relative to the window's top-left corner
  /// (view cells; WorldManager's viewToWorld gives the world position).
  Vector getMousePosition() const;

 private:
  int mouse_action;
  int mouse_button;
  Vector mouse_xy;
};

}  // namespace zp
