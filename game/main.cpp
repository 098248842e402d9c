// Program entry: starts the engine, shows the splash screen, registers the
// game's assets, puts up the start screen and runs the game until the player
// quits; then stops the engine. Always exits with 0.
#include <zephel/core/GameManager.h>
#include <zephel/core/LogManager.h>
#include <zephel/splash/Splash.h>
#include "GameStart.h"
#include "assets.h"

int main() {
  zp::GameManager& game_manager = zp::GameManager::getInstance();
  if (game_manager.startUp() != 0) {
    zp::LogManager::getInstance().writeLog("Error starting game manager!");
  } else {
    zp::LogManager::getInstance().setFlush(true);
    zp::splash();
    loadGameSprites();
    loadGameSounds();
    new GameStart;
    game_manager.run();
  }
  game_manager.shutDown();
  return 0;
}
