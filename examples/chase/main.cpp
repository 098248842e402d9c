// chase: collect the coins of a maze read from a text map while two guards
// find their way to you. Arrows walk, R plays again after a round, Escape quits.
//   cd build/examples/chase/run && ./chase [MAP]     (default maps/maze.txt)
#include <cstdio>
#include <string>

#include <zephel/zephel.h>

#include "ChaseGame.h"
#include "Maze.h"

namespace {

// 0, or -1 when a sprite could not be loaded (the resource manager logs why).
int loadChaseAssets() {
  zp::ResourceManager& resources = zp::ResourceManager::getInstance();
  for (const char* label : {"player", "guard", "coin"})
    if (resources.loadSprite(std::string("sprites/") + label + ".txt", label) != 0) return -1;
  resources.loadSound("sounds/coin.wav", "coin");
  resources.loadSound("sounds/caught.wav", "caught");
  resources.loadSound("sounds/cleared.wav", "cleared");
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::string map_file = argc > 1 ? argv[1] : "maps/maze.txt";
  zp::GameManager& game_manager = zp::GameManager::getInstance();
  if (game_manager.startUp() != 0) {
    zp::LogManager::getInstance().writeLog("Error starting game manager!");
    game_manager.shutDown();
    return 1;
  }
  zp::LogManager& log = zp::LogManager::getInstance();
  log.setFlush(true);
  Maze maze;
  int status = 0;
  if (maze.load(map_file) != 0) {
    log.writeLog("chase: cannot play on the map '%s'; see the line above.", map_file.c_str());
    status = 1;
  } else if (loadChaseAssets() != 0) {
    log.writeLog("chase: the sprites could not be loaded; see the lines above.");
    status = 1;
  } else {
    zp::splash();
    new ChaseGame(maze);
    game_manager.run();
  }
  game_manager.shutDown();
  // The log may be out of sight: what stopped the game is said here too.
  if (!maze.getError().empty()) std::fprintf(stderr, "chase: %s\n", maze.getError().c_str());
  return status;
}
