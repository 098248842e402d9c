// Input from a replay: each pass delivers the recording's events of the step,
// and what the player does meanwhile is read and dropped (the window's events,
// the terminal's keys); closing the window stops the replay. The input
// manager owns one. Internal to the engine.
#pragma once

#include "input/InputSource.h"

namespace zp {

class TerminalInput;

class ReplayInput : public InputSource {
 public:
  /// Keys typed into the terminal, when the game plays in one, are read
  /// through terminal and dropped; null otherwise.
  explicit ReplayInput(TerminalInput* p_terminal);

  void getInput(InputManager& manager) override;
  /// False: the live keyboard is not the recording's.
  bool isKeyDown(int key) const override;
  /// What the recording read at this point of the step.
  bool isButtonDown(int button) const override;

 private:
  TerminalInput* p_terminal;
};

}  // namespace zp
