#include <zephel/path/PathManager.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <zephel/core/utility.h>
#include <zephel/events/Event.h>
#include <zephel/events/EventPath.h>
#include <zephel/path/PathFind.h>
#include <zephel/world/Box.h>
#include <zephel/world/Object.h>
#include <zephel/world/Path.h>
#include <zephel/world/Vector.h>
#include <zephel/world/WorldManager.h>
#include "LogCapture.h"

namespace {

// Records every search outcome it is told (the ids of the seekers told, in
// one list shared by all), then lets the base object handle the event.
class Seeker : public zp::Object {
 public:
  int eventHandler(const zp::Event* p_event) override {
    const auto* p_path_event = dynamic_cast<const zp::EventPath*>(p_event);
    if (p_path_event) {
      results.push_back(p_path_event->getResult());
      routes.push_back(zp::toString(p_path_event->getPath()));
      heard.push_back(getId());
    }
    if (p_path_event && p_leave) {
      zp::PathManager::getInstance().removePathFind(p_leave);
      p_leave = nullptr;
    }
    if (p_path_event && p_doomed) {
      delete p_doomed;
      p_doomed = nullptr;
    }
    return zp::Object::eventHandler(p_event);
  }
  // A search this seeker ends through the manager when told an outcome.
  zp::PathFind* p_leave = nullptr;
  // An object this seeker destroys, search and all, when told an outcome.
  zp::Object* p_doomed = nullptr;
  std::vector<int> results;
  std::vector<std::string> routes;
  static std::vector<int> heard;
};
std::vector<int> Seeker::heard;

class PathManagerTest : public zp_test::LogCapture {
 protected:
  void SetUp() override {
    LogCapture::SetUp();
    ASSERT_EQ(zp::WorldManager::getInstance().startUp(), 0);
    world().setBoundary(zp::Box(zp::Vector(0, 0), 10, 10));
    ASSERT_EQ(manager().startUp(), 0);
  }
  void TearDown() override {
    manager().shutDown();
    world().shutDown();
    LogCapture::TearDown();
  }
  static zp::PathManager& manager() { return zp::PathManager::getInstance(); }
  static zp::WorldManager& world() { return zp::WorldManager::getInstance(); }

  static zp::Object* block(float x, float y, float w = 0.99f, float h = 0.99f) {
    zp::Object* p_o = new zp::Object;
    p_o->setPosition(zp::Vector(x, y));
    p_o->setBox(zp::Box(zp::Vector(-0.5f, -0.5f), w, h));
    return p_o;
  }
  static Seeker* seekerAt(float x, float y) {
    Seeker* p_s = new Seeker;
    p_s->setSolidness(zp::SPECTRAL);
    p_s->setPosition(zp::Vector(x, y));
    return p_s;
  }
  // Runs cycles until nothing is pending; the bound only stops a search that
  // never ends.
  static void cycleUntilDone() {
    for (int i = 0; i < 10000 && manager().getPathFindCount() > 0; i++) manager().cycle(100);
  }
};

TEST_F(PathManagerTest, StartingTwiceLogsAndSucceeds) {
  EXPECT_EQ(manager().startUp(), 0);
  EXPECT_EQ(countLogged("PathManager::startup(): already started."), 1);
  EXPECT_TRUE(manager().isStarted());
}

TEST_F(PathManagerTest, AFinishedSearchIsHandedToItsObjectWhichFollowsTheRoute) {
  Seeker* seeker = seekerAt(0, 0);
  seeker->setActive(false);  // activity plays no part in the delivery
  ASSERT_EQ(seeker->findPath(zp::Vector(3.2f, -0.4f)), 0);
  EXPECT_NE(seeker->getPathFind(), nullptr);
  EXPECT_EQ(manager().getPathFindCount(), 1);
  cycleUntilDone();

  EXPECT_EQ(seeker->results, std::vector<int>{zp::PATH_FOUND});
  EXPECT_EQ(seeker->routes, std::vector<std::string>{"0 0|1 0|2 0|3 0|"});
  EXPECT_EQ(zp::toString(seeker->getPath()), "0 0|1 0|2 0|3 0|");
  EXPECT_EQ(seeker->getPath().getIndex(), 0);
  EXPECT_TRUE(seeker->getFollowPath());
  EXPECT_EQ(seeker->getPathFind(), nullptr);
  EXPECT_EQ(manager().getPathFindCount(), 0);
}

TEST_F(PathManagerTest, AFailedSearchEndsWithAnEmptyPathAndLeavesTheObjectsPathAlone) {
  block(1, 0);
  block(0, 1);
  Seeker* seeker = seekerAt(0, 0);
  zp::Path old_path;
  old_path.addNode(zp::Vector(5, 5));
  seeker->setPath(old_path);
  ASSERT_EQ(seeker->findPath(zp::Vector(1, 1)), 0);
  cycleUntilDone();

  EXPECT_EQ(seeker->results, std::vector<int>{zp::PATH_FAILED});
  EXPECT_EQ(seeker->routes, std::vector<std::string>{""});
  EXPECT_EQ(seeker->getPath(), old_path);
  EXPECT_FALSE(seeker->getFollowPath());
  EXPECT_EQ(seeker->getPathFind(), nullptr);
}

TEST_F(PathManagerTest, ASecondRequestReplacesThePendingSearch) {
  Seeker* seeker = seekerAt(0, 0);
  ASSERT_EQ(seeker->findPath(zp::Vector(9, 9)), 0);
  zp::PathFind* first = seeker->getPathFind();
  ASSERT_EQ(seeker->findPath(zp::Vector(0, 2)), 0);
  EXPECT_NE(seeker->getPathFind(), first);
  EXPECT_EQ(manager().getPathFindCount(), 1);
  cycleUntilDone();
  EXPECT_EQ(seeker->routes, std::vector<std::string>{"0 0|0 1|0 2|"});
}

TEST_F(PathManagerTest, ObjectsGoingAwayTakeTheirSearchAlongAndFailTheSearchesAimedAtThem) {
  Seeker* leaving = seekerAt(0, 0);
  ASSERT_EQ(leaving->findPath(zp::Vector(9, 9)), 0);
  Seeker* chaser = seekerAt(0, 9);
  zp::Object* quarry = block(9, 0);
  ASSERT_EQ(chaser->findPath(quarry), 0);
  EXPECT_EQ(manager().getPathFindCount(), 2);

  world().markForDelete(leaving);
  world().markForDelete(quarry);
  world().update();
  EXPECT_EQ(manager().getPathFindCount(), 1);
  cycleUntilDone();
  EXPECT_EQ(chaser->results, std::vector<int>{zp::PATH_FAILED});
  EXPECT_TRUE(logged("PathFind::cycleOnce(): target object destroyed.  Cannot find path."));
}

TEST_F(PathManagerTest, SearchesAreVisitedInTurnAndRemovalKeepsTheOrderOfTheOthers) {
  Seeker::heard.clear();
  // Searches that end at once; each seeker takes its own off the list.
  std::vector<Seeker*> seekers;
  std::vector<zp::PathFind*> jobs;
  for (int i = 0; i < 3; i++) {
    seekers.push_back(seekerAt(static_cast<float>(i), 0));
    auto p_job = std::make_unique<zp::PathFind>(seekers[i], i, 0, i, 0);
    jobs.push_back(p_job.get());
    seekers[i]->p_leave = p_job.get();
    ASSERT_EQ(manager().addPathFind(std::move(p_job)), 0);
  }
  EXPECT_EQ(manager().addPathFind(nullptr), -1);
  EXPECT_TRUE(logged("PathManager::addPathFind(): Error! no path search given."));

  EXPECT_EQ(manager().removePathFind(jobs[0]), 0);
  EXPECT_EQ(manager().getPathFindCount(), 2);
  zp::PathFind not_pending(seekers[0], 0, 0, 0, 0);
  EXPECT_EQ(manager().removePathFind(&not_pending), -1);
  EXPECT_EQ(manager().removePathFind(nullptr), -1);

  cycleUntilDone();
  EXPECT_EQ(Seeker::heard, (std::vector<int>{seekers[1]->getId(), seekers[2]->getId()}));
  EXPECT_EQ(manager().getPathFindCount(), 0);
}

// A search that ends leaves the list during the sweep; every other search,
// those behind it included, still takes its step in that sweep. Seekers
// marked to finish search for their own cell, which takes one step; the
// others cross the map. A handler may also destroy another seeker, and so
// end its search, before or after its own place in the list.
TEST_F(PathManagerTest, ASearchThatEndsDoesNotMakeTheSearchesAfterItWaitAPass) {
  struct Case {
    const char* name;
    std::vector<bool> finishes;
    // The seeker whose handler destroys another (by its place), or -1.
    int destroyer;
    int destroyed;
    int steps;
    std::vector<int> heard;
    int pending;
  };
  const std::vector<Case> cases = {
      {"three that end in a row", {true, true, true, false}, -1, -1, 3, {0, 1, 2}, 1},
      {"one that ends a search before it", {false, true, true, false, false}, 1, 0, 3, {1, 2}, 2},
      {"one that ends a search after it", {true, false, true, false}, 0, 1, 2, {0, 2}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Seeker::heard.clear();
    std::vector<Seeker*> seekers;
    std::vector<int> ids;
    for (size_t i = 0; i < c.finishes.size(); i++) {
      Seeker* p_s = seekerAt(0, static_cast<float>(i));
      ASSERT_EQ(p_s->findPath(c.finishes[i] ? p_s->getPosition() : zp::Vector(9, 9)), 0);
      seekers.push_back(p_s);
      ids.push_back(p_s->getId());
    }
    if (c.destroyer >= 0) seekers[c.destroyer]->p_doomed = seekers[c.destroyed];
    EXPECT_EQ(manager().cycleSteps(c.steps), c.steps);
    std::vector<int> heard;
    for (int id : Seeker::heard) heard.push_back(static_cast<int>(std::find(ids.begin(), ids.end(), id) - ids.begin()));
    EXPECT_EQ(heard, c.heard);
    EXPECT_EQ(manager().getPathFindCount(), c.pending);
    for (size_t i = 0; i < seekers.size(); i++)
      if (c.destroyer < 0 || static_cast<int>(i) != c.destroyed) world().markForDelete(seekers[i]);
    world().update();
    EXPECT_EQ(manager().getPathFindCount(), 0);
  }
}

// A search alone on the list runs several steps in one call; the steps it
// takes, and the call in which it ends, must be those of one step at a time,
// since a replay re-runs the step counts a recording kept.
TEST_F(PathManagerTest, ASearchAloneEndsAtTheSameStepWhateverRunsItsStepsComeIn) {
  // Two walls across the map, open at opposite ends: a route that winds.
  block(0, 3, 7.99f);
  block(2, 6, 7.99f);
  Seeker* seeker = seekerAt(0, 0);
  int steps_needed = 0;
  std::string route;
  {
    zp::PathFind alone(seeker, 0, 0, 9, 9);
    int result = zp::PATH_SEARCHING;
    while (result == zp::PATH_SEARCHING && steps_needed < 1000) {
      result = alone.cycleOnce();
      steps_needed++;
    }
    ASSERT_EQ(result, zp::PATH_FOUND);
    route = zp::toString(alone.getPath());
  }
  ASSERT_GT(steps_needed, 20);

  for (int run : {1, 3, 8, 13, steps_needed - 1, steps_needed, steps_needed + 5}) {
    SCOPED_TRACE("runs of " + std::to_string(run));
    seeker->results.clear();
    seeker->routes.clear();
    ASSERT_EQ(seeker->findPath(zp::Vector(9, 9)), 0);
    int taken = 0;
    while (taken < steps_needed) {
      ASSERT_TRUE(seeker->results.empty()) << "ended after " << taken << " steps";
      int ran = manager().cycleSteps(run);
      ASSERT_EQ(ran, std::min(run, steps_needed - taken));
      taken += ran;
    }
    EXPECT_EQ(seeker->results, std::vector<int>{zp::PATH_FOUND});
    EXPECT_EQ(seeker->routes, std::vector<std::string>{route});
    EXPECT_EQ(manager().cycleSteps(run), 0);
  }
  // A cycle with time to spare runs the same steps.
  ASSERT_EQ(seeker->findPath(zp::Vector(9, 9)), 0);
  EXPECT_EQ(manager().cycle(1000), steps_needed);
}

// A corridor of 20000 cells takes far longer than one millisecond to search,
// so the first cycle ends with the search under way. Between the two cycles
// the corridor walls go and a wall closes the corridor itself: the search can
// go on only if the second cycle sees the wall cells beside it as free now.
TEST_F(PathManagerTest, EachCycleSeesTheWorldAsItIsNow) {
  const float length = 20000;
  world().setBoundary(zp::Box(zp::Vector(0, 0), length, 3));
  zp::Object* top = block(0, 0, length - 1.01f);  // leaves the goal's cell free
  zp::Object* bottom = block(0, 2, length - 0.01f);
  Seeker* seeker = seekerAt(0, 1);
  ASSERT_EQ(seeker->findPath(zp::Vector(length - 1, 0)), 0);

  manager().cycle(1);
  ASSERT_TRUE(seeker->results.empty()) << "the search must still be under way";
  top->setPosition(zp::Vector(0, -100));
  bottom->setPosition(zp::Vector(0, -100));
  block(1, 1, length - 1.01f);

  cycleUntilDone();
  EXPECT_EQ(seeker->results, std::vector<int>{zp::PATH_FOUND});
  zp::Path route = seeker->getPath();
  ASSERT_GT(route.getNodeCount(), 0);
  EXPECT_EQ(route.getNode(route.getNodeCount() - 1), zp::Vector(length - 1, 0));
}

}  // namespace
