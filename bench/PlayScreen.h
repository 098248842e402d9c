// The grocery game in play, for the benchmarks that draw it: bins, bag, order
// sheet, heads-up display and cursor, from the staged sprites, a second into
// the first order.
#pragma once

#include <unistd.h>

#include <benchmark/benchmark.h>

#include <zephel/core/GameManager.h>
#include <zephel/events/EventKeyboard.h>
#include <zephel/events/EventMouse.h>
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

// One step of play as the frame benchmarks draw it: the pointer crosses the
// field a cell a step, over bins and empty ground, and the order's clock
// runs down; the world is updated and drawn (not shown).
inline void playStep(int step_count) {
  zp::EventMouse moved;
  moved.setMouseAction(zp::Mouse::MOVED);
  moved.setMouseButton(zp::Mouse::UNDEFINED_MOUSE_BUTTON);
  moved.setMousePosition(zp::Vector(static_cast<float>(5 + step_count % 70), static_cast<float>(10 + step_count % 8)));
  zp::InputManager::getInstance().onEvent(&moved);
  zp::EventStep step(step_count);
  zp::GameManager::getInstance().onEvent(&step);
  zp::WorldManager::getInstance().update();
  zp::WorldManager::getInstance().draw();
}

}  // namespace zp_bench
