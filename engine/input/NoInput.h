// No input at all, for a game without a screen (headless): nothing is
// delivered and nothing is held. Internal to the engine.
#pragma once

#include "input/InputSource.h"

namespace zp {

class NoInput : public InputSource {
 public:
  void getInput(InputManager& manager) override;
  bool isKeyDown(int key) const override;
  bool isButtonDown(int button) const override;
};

}  // namespace zp
