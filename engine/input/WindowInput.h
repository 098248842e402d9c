// Input from the SFML window: its queued events in arrival order (a key
// typed gives its key event, then the text event of its character), then the
// buttons and keys held, read from the X server once a pass while the window
// has the keyboard focus. The input manager owns one. Internal to the engine.
#pragma once

#include "input/InputSource.h"

namespace zp {

class WindowInput : public InputSource {
 public:
  /// The window's events, then held buttons, then held keys; without a window
  /// "InputManager::getInput(): DisplayManager unexpectedly returned null window!".
  void getInput(InputManager& manager) override;
  bool isKeyDown(int key) const override;
  bool isButtonDown(int button) const override;
};

}  // namespace zp
