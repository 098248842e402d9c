/*
 * Headless input source: delivers nothing and reports every key and button up.
 */
#include "input/NoInput.h"

namespace zp {

void NoInput::getInput(InputManager&) {}

bool NoInput::isKeyDown(int) const { return false; }

bool NoInput::isButtonDown(int) const { return false; }

}  // namespace zp
