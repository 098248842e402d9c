// Program entry: starts the engine, shows the splash screen, registers the
// game's assets, puts up the start screen and runs the game until the player
// quits; then stops the engine. Exits with 0, or 1 when the engine could not
// start (the reason is on standard error and in the log).
#include <zephel/core/GameManager.h>
#include <zephel/core/LogManager.h>
#include <zephel/splash/Splash.h>
#include "GameStart.h"
#include "assets.h"

int main() {
  zp::GameManager& game_manager = zp::GameManager::getInstance();
  int status = 0;
  if (game_manager.startUp() != 0) {
    zp::LogManager::getInstance().writeLog("Error starting game manager!");
    status = 1;
  } else {
    zp::LogManager::getInstance().setFlush(true);
    zp::splash();
    loadGameSprites();
    loadGameSounds();
    new GameStart;
    game_manager.run();
  }
  game_manager.shutDown();
  return status;
}
