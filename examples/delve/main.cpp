// delve: go down through generated levels, a turn at a time. Arrows walk and
// attack what they bump, '.' waits, '>' is the way down; R starts again after
// death, Escape saves and quits. The game in delve.sav is played on at start.
//   cd build/examples/delve/run && ./delve
#include <zephel/zephel.h>

#include "DelveGame.h"

namespace {

const char* const SAVE_FILE = "delve.sav";

}  // namespace

int main() {
  zp::GameManager& game_manager = zp::GameManager::getInstance();
  if (game_manager.startUp() != 0) {
    zp::LogManager::getInstance().writeLog("Error starting game manager!");
    game_manager.shutDown();
    return 1;
  }
  zp::LogManager::getInstance().setFlush(true);
  zp::ResourceManager& resources = zp::ResourceManager::getInstance();
  resources.loadSound("sounds/hit.wav", "hit");
  resources.loadSound("sounds/died.wav", "died");
  resources.loadSound("sounds/down.wav", "down");
  zp::splash();
  auto* p_game = new DelveGame;
  // A damaged save has been named in the log: a new game, not a crash.
  int status = 0;
  if (p_game->load(SAVE_FILE) != 0 && p_game->newGame() != 0) {
    zp::LogManager::getInstance().writeLog("delve: no level could be made; see the line above.");
    status = 1;
  } else {
    game_manager.run();
    p_game->save(SAVE_FILE);
  }
  game_manager.shutDown();
  return status;
}
