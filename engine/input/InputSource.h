// Where input comes from: the window, the terminal, a replay, or nowhere
// (headless). The input manager picks one at start-up and then only calls
// it; each is one class behind this interface. Internal to the engine.
#pragma once

namespace zp {

class InputManager;

class InputSource {
 public:
  virtual ~InputSource() = default;
  /// One pass: delivers what came since the last pass through the manager's
  /// deliver (and deliverClose).
  virtual void getInput(InputManager& manager) = 0;
  /// Whether the key (a Keyboard::Key) is down now.
  virtual bool isKeyDown(int key) const = 0;
  /// Whether the mouse button (a Mouse::Button) is held now.
  virtual bool isButtonDown(int button) const = 0;
};

}  // namespace zp
