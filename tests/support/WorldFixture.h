// A fixture for tests of game objects and the world: the log goes to a
// temporary file (see LogCapture) and the world manager is started with an
// 80 x 24 boundary and view; TearDown stops it, which deletes what is left.
// Probe is a game object that records what happens to it.
//
//   class MyWorldTest : public zp_test::WorldFixture {};
//   TEST_F(MyWorldTest, SomethingMoves) {
//     auto* p = new zp_test::Probe();
//     p->setVelocity(zp::Vector(1, 0));
//     zp::WorldManager::getInstance().update();
//     EXPECT_EQ(p->getPosition(), zp::Vector(2, 1));
//   }
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <zephel/world/Object.h>
#include <zephel/world/Vector.h>
#include "LogCapture.h"

namespace zp_test {

// One event as a probe received it.
struct Received {
  std::string type;
  zp::Object* p_obj1 = nullptr;  // collision events only
  zp::Object* p_obj2 = nullptr;
  zp::Vector position;
  int step_count = -1;  // step events only
};

class Probe : public zp::Object {
 public:
  explicit Probe(std::string type = "Probe");
  ~Probe() override;

  int eventHandler(const zp::Event* p_event) override;
  int draw() override;

  // Run after each event is recorded, to act from inside a handler.
  std::function<void(Probe* p_self, const zp::Event* p_event)> on_event;
  // Run by the destructor, to act from inside a deletion.
  std::function<void()> on_destroy;

  std::vector<Received> received;
  // How many events of the label this probe has received.
  int count(const std::string& type) const;

  // Ids of destroyed probes and of drawn probes, in order, across all probes.
  static std::vector<int> destroyed;
  static std::vector<int> drawn;
};

class WorldFixture : public LogCapture {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace zp_test
