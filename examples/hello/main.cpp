// hello: the smallest complete Zephel game. One hero in a walled room: the
// arrow keys walk it, HARD walls stop it, a SOFT puddle splashes, a view
// object counts the steps, the keyboard types its name and Escape quits.
//   cd build/examples/hello/run && ./hello
#include <zephel/zephel.h>

#include "Room.h"

int main() {
  zp::GameManager& game_manager = zp::GameManager::getInstance();
  if (game_manager.startUp() != 0) {
    zp::LogManager::getInstance().writeLog("Error starting game manager!");
    game_manager.shutDown();
    return 1;
  }
  zp::LogManager::getInstance().setFlush(true);
  zp::splash();
  int status = 0;
  if (loadHelloAssets() == 0) {
    buildRoom();
    game_manager.run();
  } else {
    zp::LogManager::getInstance().writeLog("hello: the sprites could not be loaded; see the lines above.");
    status = 1;
  }
  game_manager.shutDown();
  return status;
}
