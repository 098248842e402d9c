// What browser pages send, as the engine's keyboard and mouse events, for
// the input manager in web mode, which owns one. Only the page that plays is
// heard; what the others send is checked and dropped. Browsers report
// releases, so keys and buttons are held from their press to their release
// (or until the player's page leaves). A message that is not one of the
// page's closes that page's connection. Internal to the engine.
#pragma once

#include <string>
#include <vector>

#include <zephel/geometry/Vector.h>
#include "input/InputSource.h"

namespace zp {

class InputManager;
class WebServer;

class WebInput : public InputSource {
 public:
  WebInput();

  /// One pass: what the player's page sent since the last pass, in order
  /// (KEY_PRESSED and the text typed, KEY_RELEASED, MOVED, CLICKED), then
  /// PRESSED for each button held and KEY_DOWN for each key held.
  void getInput(InputManager& manager) override;
  bool isKeyDown(int key) const override;
  bool isButtonDown(int button) const override;

  /// The engine key (a Keyboard::Key) of a browser's key code ("KeyA",
  /// "ArrowLeft", "Space"...), or Keyboard::UNDEFINED_KEY.
  static int toEngineKey(const std::string& code);

 private:
  std::vector<int> keys_down;
  bool buttons_down[3];
  Vector pointer;
  unsigned player;

  // Delivers one message of the player's; false when it is not a message
  // pages send (nothing delivered then).
  bool apply(const std::string& text, bool deliver, InputManager& manager);
  // Lets go of every key and button held, telling the game of the keys.
  void releaseAll(InputManager& manager);
};

}  // namespace zp
