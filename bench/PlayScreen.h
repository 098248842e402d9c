// The grocery game in play, for the benchmarks that draw it: bins, bag, order
// sheet, heads-up display and cursor, from the staged sprites, a second into
// the first order.
#pragma once

#include <unistd.h>

#include <benchmark/benchmark.h>

#include <zephel/core/GameManager.h>
#include <zephel/events/EventKeyboard.h>
#include <zephel/events/EventStep.h>
#include <zephel/input/InputManager.h>
#include <zephel/resources/ResourceManager.h>
#include <zephel/world/Box.h>
#include <zephel/world/WorldManager.h>

#include "GameStart.h"
#include "assets.h"

namespace zp_bench {

// Builds the play screen once, in the game's staged folder; false (and the run
// skipped) if the world or the resources did not start.
inline bool startPlayScreen(benchmark::State& state) {
  static bool built = false;
  if (built) return true;
  zp::WorldManager& world_manager = zp::WorldManager::getInstance();
  if (zp::ResourceManager::getInstance().startUp() != 0 || world_manager.startUp() != 0 || chdir(ZP_RUN_DIR) != 0) {
    state.SkipWithError("the world or the resources did not start");
    return false;
  }
  world_manager.setBoundary(zp::Box(zp::Vector(0, 0), 80, 24));
  world_manager.setView(zp::Box(zp::Vector(0, 0), 80, 24));
  loadGameSprites();
  new GameStart;
  zp::EventKeyboard p_key;
  p_key.setKey(zp::Keyboard::P);
  p_key.setKeyboardAction(zp::Keyboard::KEY_PRESSED);
  zp::InputManager::getInstance().onEvent(&p_key);
  for (int step_count = 1; step_count <= 30; step_count++) {
    zp::EventStep step(step_count);
    zp::GameManager::getInstance().onEvent(&step);
    world_manager.update();
  }
  built = true;
  return true;
}

}  // namespace zp_bench
