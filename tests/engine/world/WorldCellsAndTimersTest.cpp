// What is at a cell, timers that send an object an event a number of steps
// later (through the real game loop, headless), and the speed setter that
// keeps the direction.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <zephel/core/LogManager.h>
#include <zephel/core/ObjectListIterator.h>
#include <zephel/events/EventStep.h>
#include <zephel/events/EventTimer.h>
#include <zephel/loop/GameManager.h>
#include <zephel/world/Object.h>
#include <zephel/world/WorldManager.h>
#include "LogCapture.h"
#include "WorldFixture.h"

namespace {

std::vector<int> ids(const zp::ObjectList& list) {
  std::vector<int> found;
  zp::ObjectListIterator li(&list);
  for (li.first(); !li.isDone(); li.next()) found.push_back(li.currentObject()->getId());
  return found;
}

class WorldCells : public zp_test::WorldFixture {};

// Writes down each timer it hears as "STEP name", and runs the callbacks
// on each step, each timer and each drawing.
class Timed : public zp::Object {
 public:
  explicit Timed(std::vector<std::string>* p_heard) : p_heard(p_heard) {
    setSolidness(zp::SPECTRAL);
    registerInterest(zp::STEP_EVENT);
  }
  int eventHandler(const zp::Event* p_e) override {
    const int step = zp::GameManager::getInstance().getStepCount();
    if (p_e->getType() == zp::STEP_EVENT) {
      if (on_step) on_step(step);
      return 1;
    }
    if (const auto* p_timer = dynamic_cast<const zp::EventTimer*>(p_e)) {
      p_heard->push_back(std::to_string(step) + " " + p_timer->getName());
      if (on_timer) on_timer(step, p_timer->getName());
      return 1;
    }
    return 0;
  }
  int draw() override {
    if (on_draw) on_draw(zp::GameManager::getInstance().getStepCount());
    return 0;
  }
  std::function<void(int)> on_step;
  std::function<void(int, const std::string&)> on_timer;
  std::function<void(int)> on_draw;

 private:
  std::vector<std::string>* p_heard;
};

// The whole engine started headless, the loop run for real.
class WorldTimers : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = zp_test::tempDir();
    log_path = dir + "/zephel.log";
    const std::string config_path = dir + "/zp-config.txt";
    std::ofstream(config_path, std::ios::trunc) << "headless:true,\nframe_time:1,\nrandom_seed:5,\n";
    setenv("ZEPHEL_LOG", log_path.c_str(), 1);
    setenv("ZEPHEL_CONFIG", config_path.c_str(), 1);
    zp::LogManager::getInstance().setFlush(true);
    ASSERT_EQ(zp::GameManager::getInstance().startUp(), 0);
  }
  void TearDown() override {
    if (zp::GameManager::getInstance().isStarted()) zp::GameManager::getInstance().shutDown();
    unsetenv("ZEPHEL_LOG");
    unsetenv("ZEPHEL_CONFIG");
  }
  // Runs the loop until the step given, then ends the game.
  static void runTo(int last_step) {
    auto* p_end = new Timed(nullptr);
    p_end->on_step = [last_step](int step) {
      if (step == last_step) zp::GameManager::getInstance().setGameOver(true);
    };
    zp::GameManager::getInstance().run();
  }
  bool logged(const std::string& message) const {
    for (const std::string& line : zp_test::logMessages(log_path))
      if (line == message) return true;
    return false;
  }
  std::string dir;
  std::string log_path;
};

}  // namespace

TEST_F(WorldCells, ACellHoldsTheObjectsWhoseBoxesCoverItsCentre) {
  zp::WorldManager& world = zp::WorldManager::getInstance();
  auto* p_one = new zp_test::Probe("One");  // the default box, just under a cell
  p_one->setPosition(zp::Vector(5, 3));
  auto* p_run = new zp_test::Probe("Run");  // a wall of five cells, as a map builds it
  p_run->setBox(zp::Box(zp::Vector(-0.5f, -0.5f), 4.99f, 0.99f));
  p_run->setPosition(zp::Vector(10, 3));
  auto* p_ghost = new zp_test::Probe("Ghost");  // not solid: there all the same
  p_ghost->setSolidness(zp::SPECTRAL);
  p_ghost->setPosition(zp::Vector(12, 3));
  auto* p_between = new zp_test::Probe("Between");  // on its way from 7 to 8, nearer 8
  p_between->setPosition(zp::Vector(7.6f, 3));
  auto* p_asleep = new zp_test::Probe("Asleep");
  p_asleep->setPosition(zp::Vector(5, 3));
  p_asleep->setActive(false);

  const struct {
    zp::Vector cell;
    std::vector<int> expected;
  } cases[] = {
      {zp::Vector(5, 3), {p_one->getId()}},
      {zp::Vector(4, 3), {}},
      {zp::Vector(6, 3), {}},
      {zp::Vector(5, 4), {}},
      {zp::Vector(10, 3), {p_run->getId()}},
      {zp::Vector(14, 3), {p_run->getId()}},
      {zp::Vector(15, 3), {}},
      {zp::Vector(12, 3), {p_run->getId(), p_ghost->getId()}},
      {zp::Vector(8, 3), {p_between->getId()}},
      {zp::Vector(7, 3), {}},
      {zp::Vector(5.4f, 2.6f), {p_one->getId()}},  // a position lies in the nearest cell
      {zp::Vector(-3, -3), {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ids(world.objectsAt(c.cell)), c.expected) << c.cell.getX() << "," << c.cell.getY();
  // Moved, an object is found at its new cell at once.
  world.moveObject(p_one, zp::Vector(5, 8));
  EXPECT_TRUE(world.objectsAt(zp::Vector(5, 3)).isEmpty());
  EXPECT_EQ(ids(world.objectsAt(zp::Vector(5, 8))), std::vector<int>{p_one->getId()});
}

TEST_F(WorldCells, SetSpeedKeepsTheDirection) {
  zp::WorldManager& world = zp::WorldManager::getInstance();
  auto* p = new zp_test::Probe();
  p->setSolidness(zp::SPECTRAL);
  p->setPosition(zp::Vector(10, 10));
  p->setVelocity(zp::Vector(-0.5f, 0));
  p->serialize("");
  ASSERT_EQ(p->setSpeed(2), 0);
  EXPECT_EQ(p->getVelocity(), zp::Vector(-2, 0));
  EXPECT_EQ(p->getDirection(), zp::Vector(-1, 0));
  EXPECT_TRUE(p->isModified(zp::SPEED));
  EXPECT_FALSE(p->isModified(zp::DIRECTION));
  world.update();
  EXPECT_EQ(p->getPosition(), zp::Vector(8, 10));
  // Stopped, it keeps its heading for when it goes again.
  ASSERT_EQ(p->setSpeed(0), 0);
  world.update();
  EXPECT_EQ(p->getPosition(), zp::Vector(8, 10));
  ASSERT_EQ(p->setSpeed(1), 0);
  world.update();
  EXPECT_EQ(p->getPosition(), zp::Vector(7, 10));
  // A diagonal keeps its slope.
  p->setVelocity(zp::Vector(3, 4));
  ASSERT_EQ(p->setSpeed(10), 0);
  EXPECT_EQ(p->getVelocity(), zp::Vector(6, 8));
  // An object that has no direction does not start moving.
  auto* p_still = new zp_test::Probe();
  ASSERT_EQ(p_still->setSpeed(3), 0);
  EXPECT_EQ(p_still->getVelocity(), zp::Vector(0, 0));
  p_still->setDirectionTo(p_still->getPosition() + zp::Vector(0, 1));
  EXPECT_EQ(p_still->getVelocity(), zp::Vector(0, 3));

  const struct {
    float speed;
    std::string message;
  } refused[] = {
      {-1.0f, "Object::setSpeed(): Error! Speed -1 is negative or not finite. Ignored."},
      {std::numeric_limits<float>::quiet_NaN(),
       "Object::setSpeed(): Error! Speed nan is negative or not finite. Ignored."},
      {std::numeric_limits<float>::infinity(),
       "Object::setSpeed(): Error! Speed inf is negative or not finite. Ignored."},
  };
  for (const auto& r : refused) {
    EXPECT_EQ(p->setSpeed(r.speed), -1) << r.message;
    EXPECT_TRUE(logged(r.message)) << r.message;
    EXPECT_EQ(p->getVelocity(), zp::Vector(6, 8));
  }
}

// From each part of a pass (before the world's update, in it, after it) a
// timer of N steps fires in the update of the step N later; 0 steps is this
// step's update when it is still to come, else the next.
TEST_F(WorldTimers, ATimerFiresInTheUpdateOfTheStepItWasSetFor) {
  std::vector<std::string> heard;
  zp::WorldManager& world = zp::WorldManager::getInstance();
  auto* p = new Timed(&heard);
  p->on_step = [&](int step) {
    if (step == 2) {
      world.setTimer(p, 1, "from step 2, 1");
      world.setTimer(p, 3, "from step 2, 3");
      world.setTimer(p, 0, "from step 2, 0");
    }
  };
  p->on_timer = [&](int step, const std::string& name) {
    if (name == "from step 2, 3") {
      world.setTimer(p, 2, "from a timer at " + std::to_string(step) + ", 2");
      world.setTimer(p, 0, "from a timer at " + std::to_string(step) + ", 0");
    }
  };
  p->on_draw = [&](int step) {
    if (step == 8) world.setTimer(p, 1, "from drawing at 8, 1");
    if (step == 8) world.setTimer(p, 0, "from drawing at 8, 0");
  };
  runTo(12);
  EXPECT_EQ(heard, (std::vector<std::string>{"2 from step 2, 0", "3 from step 2, 1", "5 from step 2, 3",
                                             "6 from a timer at 5, 0", "7 from a timer at 5, 2",
                                             "9 from drawing at 8, 1", "9 from drawing at 8, 0"}));
  EXPECT_EQ(world.getTimerCount(p), 0);
}

// An object marked for deletion hears no timer, set before or in the very
// update it is marked in; nothing is sent to a deleted object.
TEST_F(WorldTimers, TimersOfADeletedObjectAreCancelled) {
  std::vector<std::string> heard;
  zp::WorldManager& world = zp::WorldManager::getInstance();
  auto* p_doomed = new Timed(&heard);
  auto* p_victim = new Timed(&heard);
  auto* p_killer = new Timed(&heard);
  p_doomed->on_step = [&](int step) {
    if (step == 1) world.setTimer(p_doomed, 4, "doomed");
    if (step == 2) {
      EXPECT_EQ(world.getTimerCount(p_doomed), 1);
      world.markForDelete(p_doomed);
      EXPECT_EQ(world.getTimerCount(p_doomed), 0);
    }
  };
  p_killer->on_step = [&](int step) {
    if (step == 1) {
      // Both due at step 3, the killer's first: the victim's never comes.
      world.setTimer(p_killer, 2, "killer");
      world.setTimer(p_victim, 2, "victim");
      world.setTimer(p_victim, 6, "victim later");
    }
  };
  p_killer->on_timer = [&](int, const std::string&) { world.markForDelete(p_victim); };
  runTo(10);
  EXPECT_EQ(heard, std::vector<std::string>{"3 killer"});
  EXPECT_EQ(world.getTimerCount(p_killer), 0);
}

TEST_F(WorldTimers, TimersAreRefusedForNoObjectNegativeStepsOrAnObjectOnItsWayOut) {
  zp::WorldManager& world = zp::WorldManager::getInstance();
  std::vector<std::string> heard;
  auto* p = new Timed(&heard);
  const int id = p->getId();
  EXPECT_EQ(world.setTimer(nullptr, 1), -1);
  EXPECT_EQ(world.setTimer(p, -2, "back"), -1);
  world.markForDelete(p);
  EXPECT_EQ(world.setTimer(p, 1), -1);
  zp::GameManager::getInstance().shutDown();
  EXPECT_TRUE(logged("WorldManager::setTimer(): Error! No Object given."));
  EXPECT_TRUE(logged("WorldManager::setTimer(): Error! -2 steps is negative."));
  EXPECT_TRUE(logged("WorldManager::setTimer(): Error! Object (id " + std::to_string(id) + ") is being deleted."));
}

// An object inactive when its timer runs out does not hear it; its other
// timers come once it is active again.
TEST_F(WorldTimers, AnInactiveObjectsTimerIsDropped) {
  std::vector<std::string> heard;
  zp::WorldManager& world = zp::WorldManager::getInstance();
  auto* p = new Timed(&heard);
  auto* p_switch = new Timed(&heard);
  p_switch->on_step = [&](int step) {
    if (step == 1) {
      world.setTimer(p, 2, "while asleep");
      world.setTimer(p, 5, "awake again");
    }
    if (step == 2) p->setActive(false);
    if (step == 4) p->setActive(true);
  };
  runTo(8);
  EXPECT_EQ(heard, std::vector<std::string>{"6 awake again"});
}
