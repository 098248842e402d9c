// duel: two players in two processes over TCP. One side serves, the other
// joins; each walks its own figure with the arrow keys and sees the other's.
//   cd build/examples/duel/run && ./duel --serve [PORT]
//   cd build/examples/duel/run && ./duel --connect [HOST [PORT]]
// PORT defaults to the network manager's (9876), HOST to localhost.
#include <cstdio>
#include <string>

#include <zephel/zephel.h>

#include "DuelLink.h"

namespace {

int loadDuelAssets() {
  zp::ResourceManager& resources = zp::ResourceManager::getInstance();
  if (resources.loadSprite("sprites/fighter-server.txt", "fighter-server") != 0) return -1;
  if (resources.loadSprite("sprites/fighter-client.txt", "fighter-client") != 0) return -1;
  resources.loadSound("sounds/joined.wav", "joined");
  resources.loadSound("sounds/left.wav", "left");
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  DuelOptions options;
  std::string error;
  if (parseDuelArguments(argc, argv, &options, &error) != 0) {
    std::fprintf(stderr, "duel: %s\nusage: duel --serve [PORT] | duel --connect [HOST [PORT]]\n", error.c_str());
    return 2;
  }
  zp::GameManager& game_manager = zp::GameManager::getInstance();
  if (game_manager.startUp() != 0) {
    zp::LogManager::getInstance().writeLog("Error starting game manager!");
    game_manager.shutDown();
    return 1;
  }
  zp::LogManager::getInstance().setFlush(true);
  int status = 0;
  if (loadDuelAssets() != 0) {
    zp::LogManager::getInstance().writeLog("duel: the sprites could not be loaded; see the lines above.");
    status = 1;
  } else {
    DuelLink* p_link = new DuelLink(options);
    game_manager.run();
    if (p_link->getState() == DuelLink::FAILED) status = 1;
    // The last word, where a terminal shows it.
    std::fprintf(stderr, "duel: %s\n", p_link->getMessage().c_str());
  }
  game_manager.shutDown();
  return status;
}
