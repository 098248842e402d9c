// A program for the signal tests: starts the engine headless, writes one line
// to its log without ever asking for flushing, says it is ready by making the
// file "ready" in its working directory, and runs the game loop until
// something ends it. Exits with 0 after a shut-down, 1 if start-up failed.
#include <fstream>

#include <zephel/core/GameManager.h>
#include <zephel/core/LogManager.h>

int main() {
  zp::GameManager& game_manager = zp::GameManager::getInstance();
  if (game_manager.startUp() != 0) {
    game_manager.shutDown();
    return 1;
  }
  zp::LogManager::getInstance().writeLog("probe: running");
  std::ofstream("ready") << "ready\n";
  game_manager.run();
  game_manager.shutDown();
  return 0;
}
