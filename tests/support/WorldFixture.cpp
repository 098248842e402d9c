/*
 * Probe records each event it receives, with the objects and position of a collision and the count
 * of a step. Each draw and each destruction also appends its id to lists that all probes share.
 * The fixture empties those lists, then starts the world manager with an 80 x 24 boundary and
 * view. TearDown stops it only if it is running.
 */
#include "WorldFixture.h"

#include <zephel/events/Event.h>
#include <zephel/events/EventCollision.h>
#include <zephel/events/EventStep.h>
#include <zephel/world/WorldManager.h>

namespace zp_test {

// These are shared by every probe; SetUp clears them so that each test starts empty.
std::vector<int> Probe::destroyed;
std::vector<int> Probe::drawn;

Probe::Probe(std::string type) { setType(type); }

Probe::~Probe() {
  // The id is recorded before on_destroy runs, so the callback already finds it in the list.
  destroyed.push_back(getId());
  if (on_destroy) on_destroy();
}

int Probe::eventHandler(const zp::Event* p_event) {
  Received r;
  r.type = p_event->getType();
  if (const auto* p_collision = dynamic_cast<const zp::EventCollision*>(p_event)) {
    r.p_obj1 = p_collision->getObject1();
    r.p_obj2 = p_collision->getObject2();
    r.position = p_collision->getPosition();
  }
  if (const auto* p_step = dynamic_cast<const zp::EventStep*>(p_event)) r.step_count = p_step->getStepCount();
  received.push_back(r);
  if (on_event) on_event(this, p_event);
  // Every event is treated as handled, including types the probe does not inspect.
  return 1;
}

int Probe::draw() {
  drawn.push_back(getId());
  return Object::draw();
}

int Probe::count(const std::string& type) const {
  int n = 0;
  for (const Received& r : received)
    if (r.type == type) n++;
  return n;
}

void WorldFixture::SetUp() {
  LogCapture::SetUp();
  Probe::destroyed.clear();
  Probe::drawn.clear();
  zp::WorldManager& world_manager = zp::WorldManager::getInstance();
  ASSERT_EQ(world_manager.startUp(), 0);
  world_manager.setBoundary(zp::Box(zp::Vector(0, 0), 80, 24));
  world_manager.setView(zp::Box(zp::Vector(0, 0), 80, 24));
}

void WorldFixture::TearDown() {
  zp::WorldManager& world_manager = zp::WorldManager::getInstance();
  // SetUp's assertion can fail before start-up succeeded, hence the check.
  if (world_manager.isStarted()) world_manager.shutDown();
  LogCapture::TearDown();
}

}  // namespace zp_test
