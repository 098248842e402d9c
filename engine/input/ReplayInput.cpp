#include "input/ReplayInput.h"

#include <SFML/Graphics/RenderWindow.hpp>

#include <zephel/core/LoopState.h>
#include <zephel/graphics/DisplayManager.h>
#include <zephel/input/Replayer.h>
#include "input/TerminalInput.h"

namespace zp {

ReplayInput::ReplayInput(TerminalInput* p_new_terminal) : p_terminal(p_new_terminal) {}

void ReplayInput::getInput(InputManager&) {
  sf::RenderWindow* p_window = DisplayManager::getInstance().peekWindow();
  sf::Event event;
  while (p_window != nullptr && p_window->pollEvent(event))
    if (event.type == sf::Event::Closed) Replayer::getInstance().stop("The window was closed during the replay.");
  // Keys typed during the replay are not the recording's; left unread, they
  // would all reach whatever reads the terminal next.
  if (p_terminal != nullptr) p_terminal->drop();
  Replayer::getInstance().replayStep(LoopState::getInstance().getStepCount());
}

bool ReplayInput::isKeyDown(int) const { return false; }

bool ReplayInput::isButtonDown(int button) const {
  return Replayer::getInstance().isButtonDown(LoopState::getInstance().getStepCount(), button);
}

}  // namespace zp
