// Program entry: starts the engine, runs the game, stops the engine.
#include "GameManager.h"
#include "LogManager.h"

int main() {
  zp::GameManager& game_manager = zp::GameManager::getInstance();
  if (game_manager.startUp() != 0) {
    zp::LogManager::getInstance().writeLog("Error starting game manager!");
  } else {
    zp::LogManager::getInstance().setFlush(true);
    game_manager.run();
  }
  game_manager.shutDown();
  return 0;
}
