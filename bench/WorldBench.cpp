// The cost of one world update with 1,000, 10,000 and 50,000 moving HARD
// objects, one object per 25 cells of world, each turning back when it bumps
// into another or leaves the world: with collisions found through the scene
// graph's spatial index (indexed:1) and, at 1,000 objects only (at 10,000 a
// step takes seconds), by scanning every solid object (indexed:0). No display is
// involved (headless). Collision events count both parties' deliveries. Then
// the time to shut a world of 50,000 objects down, and to delete half of them
// marked in one step.
//
// Prints microseconds per object per step and the tear-down time beside their
// goals (judged on CPU time, the machine being shared). Checks, each of which
// makes the program exit with status 1: every run finishes without an error;
// the index and the scan move a world of 1,000 objects through 100 steps to
// the same positions with the same events; every object is deleted exactly
// once by the tear-down and the marked deletion, and the world is empty after.
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <zephel/core/Config.h>
#include <zephel/core/LogManager.h>
#include <zephel/core/ObjectList.h>
#include <zephel/core/ObjectListIterator.h>
#include <zephel/events/EventCollision.h>
#include <zephel/events/EventOut.h>
#include <zephel/world/Object.h>
#include <zephel/world/SceneGraph.h>
#include <zephel/world/WorldManager.h>

#include "BenchChecks.h"

namespace {

using zp_bench::checkFailed;
using zp_bench::checks_failed;
using zp_bench::Collector;

long long collision_events = 0;
long long destroyed = 0;

class Mover : public zp::Object {
 public:
  ~Mover() override { destroyed++; }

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

void startEngine() {
  static bool started = false;
  if (started) return;
  started = true;
  std::string log_path = std::string(ZP_RUN_DIR) + "/world-bench.log";
  setenv("ZEPHEL_LOG", log_path.c_str(), 1);
  zp::Config::getInstance().loadConfig("headless:true,");
  zp::LogManager::getInstance().startUp();
}

// A fresh world of count movers, one in the middle of each 5 x 5 square so
// that none starts out overlapping another, with random velocities.
void buildWorld(int count, bool indexed) {
  startEngine();
  zp::WorldManager& world = zp::WorldManager::getInstance();
  if (world.isStarted()) world.shutDown();
  world.startUp();
  world.getSceneGraph().setIndexed(indexed);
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
}

// The world of one object count, built once and shared by both ways of
// finding collisions, so that the scan's slow runs need no set-up of their own.
struct MoverWorld {
  int count = 0;

  void build(int new_count) {
    if (count == new_count) return;
    buildWorld(new_count, true);
    count = new_count;
    // Let the movers spread and meet before timing, so that collisions are in
    // their steady state. The index finds the same collisions, only sooner.
    for (int i = 0; i < 10; i++) zp::WorldManager::getInstance().update();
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
  state.counters["us_per_object"] =
      benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// The scan tests every pair: a step of 10,000 takes seconds, so it runs only
// at the smallest size.
BENCHMARK(BM_WorldUpdate)
    ->ArgNames({"objects", "indexed"})
    ->Args({1000, 1})
    ->Args({1000, 0})
    ->Args({10000, 1})
    ->Args({50000, 1})
    ->MinTime(1.0)
    ->Unit(benchmark::kMillisecond);

// Wall and CPU seconds of one call.
template <typename F>
std::pair<double, double> timeOnce(F f) {
  auto wall_start = std::chrono::steady_clock::now();
  std::clock_t cpu_start = std::clock();
  f();
  double cpu = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
  return {wall, cpu};
}

// Where every object stands, in filing order, and the events so far, after
// some steps.
std::string worldAfter(int count, bool indexed, int steps) {
  buildWorld(count, indexed);
  mover_world.count = 0;
  collision_events = 0;
  for (int i = 0; i < steps; i++) zp::WorldManager::getInstance().update();
  std::string text = "events " + std::to_string(collision_events) + "\n";
  zp::ObjectList all = zp::WorldManager::getInstance().getAllObjects(true);
  zp::ObjectListIterator li(&all);
  char line[96];
  for (li.first(); !li.isDone(); li.next()) {
    zp::Vector p = li.currentObject()->getPosition();
    std::snprintf(line, sizeof line, "%a %a\n", static_cast<double>(p.getX()), static_cast<double>(p.getY()));
    text += line;
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  zp::WorldManager& world = zp::WorldManager::getInstance();

  std::printf("\nMicroseconds per object per step (CPU; wall in brackets):\n");
  for (int count : {1000, 10000, 50000}) {
    for (int indexed : {1, 0}) {
      const auto* times = collector.find("BM_WorldUpdate/objects:" + std::to_string(count) +
                                         "/indexed:" + std::to_string(indexed) + "/");
      if (times == nullptr) continue;
      double cpu = times->second * 1000.0 / count;
      std::printf("  %6d objects, %-7s %8.3f (%.3f)", count, indexed ? "indexed" : "scan", cpu,
                  times->first * 1000.0 / count);
      if (indexed && count >= 10000) std::printf("; goal at most 0.5: %s", cpu <= 0.5 ? "met" : "NOT MET");
      std::printf("\n");
    }
  }

  // Shutting down a world of 50,000 objects, against ten of its updates.
  const int count = 50000;
  mover_world.build(count);
  const auto* update = collector.find("BM_WorldUpdate/objects:50000/indexed:1/");
  destroyed = 0;
  auto teardown = timeOnce([&] { world.shutDown(); });
  mover_world.count = 0;
  std::printf("Shutting down 50,000 objects: %.1f ms CPU (%.1f ms wall)", teardown.second * 1000.0,
              teardown.first * 1000.0);
  if (update != nullptr) {
    double limit = 10.0 * update->second;
    std::printf("; goal at most ten updates, %.1f ms: %s", limit,
                teardown.second * 1000.0 <= limit ? "met" : "NOT MET");
  }
  std::printf("\n");
  if (destroyed != count) checkFailed("shut-down deleted %lld of %d objects", destroyed, count);

  // Half of a world of 50,000, every other object, marked in one step.
  buildWorld(count, true);
  zp::ObjectList all = world.getAllObjects(true);
  zp::ObjectListIterator li(&all);
  int marked = 0;
  for (li.first(); !li.isDone(); li.next(), marked++)
    if (marked % 2 == 0) world.markForDelete(li.currentObject());
  for (li.first(); !li.isDone(); li.next()) li.currentObject()->setVelocity(zp::Vector(0, 0));
  destroyed = 0;
  auto half = timeOnce([&] { world.update(); });
  std::printf("Deleting 25,000 of 50,000 objects marked in one step: %.1f ms CPU (%.1f ms wall)\n",
              half.second * 1000.0, half.first * 1000.0);
  if (destroyed != count / 2) checkFailed("the step deleted %lld of %d marked objects", destroyed, count / 2);
  if (world.getAllObjects(true).getCount() != count / 2)
    checkFailed("%d objects left of %d", world.getAllObjects(true).getCount(), count / 2);
  world.shutDown();
  if (world.getAllObjects(true).getCount() != 0) checkFailed("objects left after shut-down");

  // The same world moved through the index and through the scan.
  std::string through_index = worldAfter(1000, true, 100);
  std::string through_scan = worldAfter(1000, false, 100);
  bool same = through_index == through_scan;
  std::printf("Index and scan after 100 steps of 1,000 objects: %s\n", same ? "the same" : "DIFFERENT");
  if (!same) checkFailed("the index and the scan move the world differently");
  world.shutDown();

  benchmark::Shutdown();
  if (checks_failed) {
    std::printf("\nWorld benchmark: a check failed (see above).\n");
    return 1;
  }
  return 0;
}
