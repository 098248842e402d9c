// The cost of one world update with 1,000, 10,000 and 50,000 moving HARD
// objects, one object per 25 cells of world, each turning back when it bumps
// into another or leaves the world: with collisions found through the scene
// graph's spatial index (indexed:1) and by scanning every solid object
// (indexed:0), on the same world. No display is involved (headless).
// Collision events count both parties' deliveries.
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include <zephel/core/Config.h>
#include <zephel/core/LogManager.h>
#include <zephel/events/EventCollision.h>
#include <zephel/events/EventOut.h>
#include <zephel/world/Object.h>
#include <zephel/world/SceneGraph.h>
#include <zephel/world/WorldManager.h>

namespace {

long long collision_events = 0;

class Mover : public zp::Object {
 public:
  int eventHandler(const zp::Event* p_event) override {
    const std::string type = p_event->getType();
    if (type == zp::COLLISION_EVENT) {
      collision_events++;
      const auto* p_collision = static_cast<const zp::EventCollision*>(p_event);
      if (p_collision->getObject1() == this) turnBack();
      return 1;
    }
    if (type == zp::OUT_EVENT) {
      turnBack();
      return 1;
    }
    return 0;
  }

 private:
  void turnBack() {
    zp::Vector v = getVelocity();
    v.scale(-1);
    setVelocity(v);
  }
};

// The world of one object count, built once and shared by both ways of
// finding collisions, so that the scan's slow runs need no set-up of their own.
// The last world is left standing at exit: tearing 50,000 objects down costs
// more than the whole run and measures nothing.
struct MoverWorld {
  int count = 0;

  void build(int new_count) {
    if (count == new_count) return;
    zp::WorldManager& world = zp::WorldManager::getInstance();
    if (count == 0) {
      std::string log_path = std::string(ZP_RUN_DIR) + "/world-bench.log";
      setenv("ZEPHEL_LOG", log_path.c_str(), 1);
      zp::Config::getInstance().loadConfig("headless:true,");
      zp::LogManager::getInstance().startUp();
    } else {
      world.shutDown();
    }
    world.startUp();
    count = new_count;

    // One object in the middle of each 5 x 5 square, so that none starts out
    // overlapping another.
    const int per_row = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    const float side = 5.0f * static_cast<float>(per_row);
    world.setBoundary(zp::Box(zp::Vector(0, 0), side, side));
    world.setView(zp::Box(zp::Vector(0, 0), side, side));

    std::mt19937 random(12345);
    std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
    std::uniform_real_distribution<float> speed(0.25f, 1.0f);
    for (int i = 0; i < count; i++) {
      auto* p_o = new Mover();
      p_o->setPosition(
          zp::Vector(5.0f * static_cast<float>(i % per_row) + 2.5f, 5.0f * static_cast<float>(i / per_row) + 2.5f));
      const float a = angle(random);
      const float s = speed(random);
      p_o->setVelocity(zp::Vector(std::cos(a) * s, std::sin(a) * s));
    }

    // Let the movers spread and meet before timing, so that collisions are in
    // their steady state. The index finds the same collisions, only sooner.
    world.getSceneGraph().setIndexed(true);
    for (int i = 0; i < 10; i++) world.update();
  }
};

MoverWorld mover_world;

void BM_WorldUpdate(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const bool indexed = state.range(1) != 0;
  mover_world.build(count);
  zp::WorldManager& world = zp::WorldManager::getInstance();
  if (world.getSceneGraph().setIndexed(indexed) != 0 || world.getSceneGraph().isIndexed() != indexed) {
    state.SkipWithError("the scene graph did not take the setting");
    return;
  }
  collision_events = 0;
  for (auto _ : state) world.update();

  state.counters["collision_events_per_update"] =
      benchmark::Counter(static_cast<double>(collision_events) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_WorldUpdate)
    ->ArgNames({"objects", "indexed"})
    ->Args({1000, 1})
    ->Args({1000, 0})
    ->Args({10000, 1})
    ->Args({10000, 0})
    ->Args({50000, 1})
    ->MinTime(1.0)
    ->Unit(benchmark::kMillisecond);
// Seconds per update: a few suffice.
BENCHMARK(BM_WorldUpdate)
    ->ArgNames({"objects", "indexed"})
    ->Args({50000, 0})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
