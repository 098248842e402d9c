// Dijkstra maps computed by the path manager a few cells a step, beside its
// path searches: the same maps as computed at once, the same progress when
// a replay gives the cycles the steps a recording counted, and requests
// ended from their own functions.
#include <zephel/path/DijkstraRequest.h>

#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <zephel/events/Event.h>
#include <zephel/events/EventPath.h>
#include <zephel/grid/BitGrid.h>
#include <zephel/grid/DijkstraMap.h>
#include <zephel/path/PathManager.h>
#include <zephel/world/Box.h>
#include <zephel/world/Object.h>
#include <zephel/world/Vector.h>
#include <zephel/world/WorldManager.h>
#include "LogCapture.h"

namespace {

// Each test runs in a world whose boundary is 10 x 10 cells, which holds the path-search targets
// (9,9) and (9,0) used below. The world starts before the path manager, and TearDown shuts them
// down in the reverse order. kept holds raw pointers to requests the manager owns, so TearDown can
// end those a test left registered.
class DijkstraRequestTest : public zp_test::LogCapture {
 protected:
  void SetUp() override {
    LogCapture::SetUp();
    ASSERT_EQ(zp::WorldManager::getInstance().startUp(), 0);
    zp::WorldManager::getInstance().setBoundary(zp::Box(zp::Vector(0, 0), 10, 10));
    ASSERT_EQ(manager().startUp(), 0);
  }
  void TearDown() override {
    while (manager().getDijkstraCount() > 0) {
      // Nothing else holds them: end them all through a copy of what the
      // test kept.
      for (zp::DijkstraRequest* p_r : kept) manager().removeDijkstra(p_r);
      kept.clear();
      // Requests the test dropped from kept stay registered; breaking here stops the loop from
      // spinning and leaves them to manager().shutDown().
      if (manager().getDijkstraCount() > 0) break;
    }
    manager().shutDown();
    zp::WorldManager::getInstance().shutDown();
    LogCapture::TearDown();
  }
  static zp::PathManager& manager() { return zp::PathManager::getInstance(); }

  // A random map of 30 % impassable cells.
  static zp::BitGrid walls(int width, int height, unsigned seed) {
    // With a fixed seed, every call with the same arguments gives the same grid. This lets the
    // replay test rebuild identical maps in both runs.
    std::mt19937 rng(seed);
    std::bernoulli_distribution blocked(0.3);
    zp::BitGrid grid;
    grid.resize(width, height);
    for (int y = 0; y < height; y++)
      for (int x = 0; x < width; x++) grid.set(x, y, blocked(rng));
    return grid;
  }
  // A request for the map with a goal, handed to the manager (not started).
  zp::DijkstraRequest* add(const zp::BitGrid& grid, int goal_x, int goal_y) {
    auto request = std::make_unique<zp::DijkstraRequest>();
    EXPECT_EQ(request->getPlan().setCosts(grid), 0);
    EXPECT_EQ(request->getPlan().addGoal(goal_x, goal_y), 0);
    // The pointer is taken before the move, because request is empty once the manager owns it.
    zp::DijkstraRequest* p_request = request.get();
    EXPECT_EQ(manager().addDijkstra(std::move(request)), 0);
    kept.push_back(p_request);
    return p_request;
  }
  // An ASSERT failing here only leaves this helper, so the calling test goes on and may report
  // more failures.
  static void expectSameMap(const zp::DijkstraMap& a, const zp::DijkstraMap& b) {
    ASSERT_EQ(a.getWidth(), b.getWidth());
    ASSERT_EQ(a.getHeight(), b.getHeight());
    for (int y = 0; y < a.getHeight(); y++)
      for (int x = 0; x < a.getWidth(); x++) ASSERT_EQ(a.getDistance(x, y), b.getDistance(x, y)) << x << "," << y;
  }

  std::vector<zp::DijkstraRequest*> kept;
};

TEST_F(DijkstraRequestTest, AMapIsComputedOverManyCyclesWhileTheLastFinishedOneStaysReadable) {
  const zp::BitGrid grid = walls(200, 150, 7u);
  zp::DijkstraRequest* p_request = add(grid, 100, 75);
  int told = 0;
  p_request->setOnFinished([&told](zp::DijkstraRequest& r) {
    told++;
    EXPECT_TRUE(r.getMap().isDone());
  });
  // Not started: the manager leaves it be.
  EXPECT_EQ(manager().cycleSteps(50), 0);
  ASSERT_EQ(p_request->start(), 0);
  EXPECT_TRUE(p_request->isComputing());

  zp::DijkstraMap whole;
  ASSERT_EQ(whole.setCosts(grid), 0);
  ASSERT_EQ(whole.addGoal(100, 75), 0);
  ASSERT_EQ(whole.compute(), 0);
  // reached counts the cells with a finite distance, which are the cells the request must settle.
  int reached = 0;
  for (int y = 0; y < 150; y++)
    for (int x = 0; x < 200; x++) reached += whole.getDistance(x, y) != zp::DijkstraMap::UNREACHED;

  // Each step settles CELLS_PER_STEP cells: the map takes as many steps as
  // that makes, in cycles of 100 steps.
  const int steps_needed = (reached + zp::DijkstraRequest::CELLS_PER_STEP - 1) / zp::DijkstraRequest::CELLS_PER_STEP;
  int steps = 0;
  int cycles = 0;
  while (p_request->isComputing()) {
    // No map is readable until the first computation finishes; the width stays 0 until then.
    EXPECT_EQ(p_request->getMap().getWidth(), 0);
    steps += manager().cycleSteps(100);
    cycles++;
    // This guards against a request that never finishes, which would otherwise hang the test.
    ASSERT_LT(cycles, 10000);
  }
  // The manager reports exactly the steps needed, with no extra step after the last cell is
  // settled.
  EXPECT_EQ(steps, steps_needed);
  // The cycle count is steps_needed / 100 rounded up. For example, 250 steps take 3 cycles, and
  // the last cycle runs only 50 of its 100 allowed steps.
  EXPECT_EQ(cycles, (steps_needed + 99) / 100);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(p_request->getFinishedCount(), 1);
  expectSameMap(p_request->getMap(), whole);

  // Started again for a goal elsewhere: the first map stays readable until
  // the second is finished.
  p_request->getPlan().clearGoals();
  ASSERT_EQ(p_request->getPlan().addGoal(3, 3), 0);
  ASSERT_EQ(p_request->start(), 0);
  // Ten steps are too few to finish this map, so the previous result must still be the one
  // returned.
  manager().cycleSteps(10);
  expectSameMap(p_request->getMap(), whole);
  while (p_request->isComputing()) manager().cycle(50);
  EXPECT_EQ(told, 2);
  // A distance of 0 at (3,3) shows the new map has replaced the old one.
  EXPECT_EQ(p_request->getMap().getDistance(3, 3), 0.0f);
  // A finished request is not computing, so the manager has no steps left to run for it.
  EXPECT_EQ(manager().cycleSteps(50), 0);
}

TEST_F(DijkstraRequestTest, AFleeRequestFinishesWithTheFleeMapOfItsGoals) {
  const zp::BitGrid grid = walls(60, 40, 11u);
  zp::DijkstraRequest* p_request = add(grid, 30, 20);
  // A negative factor asks for a flee map. The reference applies makeFlee with the same factor to
  // a fully computed map.
  ASSERT_EQ(p_request->start(-1.2f), 0);
  while (p_request->isComputing()) manager().cycleSteps(7);
  zp::DijkstraMap flee;
  ASSERT_EQ(flee.setCosts(grid), 0);
  ASSERT_EQ(flee.addGoal(30, 20), 0);
  ASSERT_EQ(flee.compute(), 0);
  ASSERT_EQ(flee.makeFlee(-1.2f), 0);
  expectSameMap(p_request->getMap(), flee);
  EXPECT_EQ(p_request->getFinishedCount(), 1);
}

// What happened in each cycle: the steps it ran and the maps finished by then.
struct Progress {
  // Each entry is the value cycleSteps or cycle returned for one cycle.
  std::vector<int> steps;
  // Each entry holds both requests' finished counts after that cycle.
  std::vector<std::vector<int>> finished;
  bool operator==(const Progress& other) const { return steps == other.steps && finished == other.finished; }
};

TEST_F(DijkstraRequestTest, GivenTheStepsACycleCountedAReplayMakesTheSameProgress) {
  // Two requests, one of them a flee map, and a path search, run by the
  // clock; then the same again given each cycle's step count.
  auto run = [this](const std::vector<int>* p_recorded) {
    Progress progress;
    // Both runs build the same two grids from fixed seeds, so any difference in progress comes
    // from the step counts alone.
    std::vector<zp::DijkstraRequest*> requests = {add(walls(120, 90, 3u), 5, 5), add(walls(90, 90, 4u), 40, 40)};
    EXPECT_EQ(requests[0]->start(), 0);
    EXPECT_EQ(requests[1]->start(-1.5f), 0);
    // A SPECTRAL seeker's path search shares the cycles with the two maps.
    zp::Object* p_seeker = new zp::Object;
    p_seeker->setSolidness(zp::SPECTRAL);
    p_seeker->setPosition(zp::Vector(0, 0));
    EXPECT_EQ(p_seeker->findPath(zp::Vector(9, 9)), 0);
    for (size_t cycle = 0; requests[0]->isComputing() || requests[1]->isComputing(); cycle++) {
      if (p_recorded) {
        // A replay that runs out of recorded cycles stops here. Its progress then comes out
        // shorter than the recording and the comparison fails.
        if (cycle >= p_recorded->size()) break;
        progress.steps.push_back(manager().cycleSteps((*p_recorded)[cycle]));
      } else {
        progress.steps.push_back(manager().cycle(1));
      }
      progress.finished.push_back({requests[0]->getFinishedCount(), requests[1]->getFinishedCount()});
    }
    // Removing both requests and emptying kept leaves the manager empty for the second run, and
    // leaves TearDown nothing to remove.
    for (zp::DijkstraRequest* p_r : requests) manager().removeDijkstra(p_r);
    kept.clear();
    delete p_seeker;
    return progress;
  };
  const Progress recorded = run(nullptr);
  // Only a run spread over several cycles tests whether the replay splits the work the same way.
  ASSERT_GT(recorded.steps.size(), 1u) << "the maps should take more than one cycle";
  const Progress replayed = run(&recorded.steps);
  EXPECT_TRUE(replayed == recorded);
  EXPECT_EQ(replayed.finished.back(), (std::vector<int>{1, 1}));
}

TEST_F(DijkstraRequestTest, AFunctionMayEndItsOwnRequestAndAnotherWhileTheRestKeepTheirTurns) {
  const zp::BitGrid grid = walls(30, 30, 5u);
  // The smallest map first: it finishes first and ends itself and the
  // largest; the middle one and a path search still finish.
  zp::BitGrid small;
  small.resize(3, 3);
  zp::DijkstraRequest* p_first = add(small, 1, 1);
  zp::DijkstraRequest* p_middle = add(grid, 10, 10);
  zp::BitGrid large;
  large.resize(300, 300);
  zp::DijkstraRequest* p_last = add(large, 0, 0);
  // The callback ends p_first and p_last itself, so kept is emptied. p_middle goes back in at the
  // end, so TearDown only removes a request that is still registered.
  kept.clear();
  // This callback removes its own request while the manager is running it, and also removes p_last
  // before p_last has finished.
  p_first->setOnFinished([p_last](zp::DijkstraRequest& self) {
    EXPECT_EQ(manager().removeDijkstra(&self), 0);
    EXPECT_EQ(manager().removeDijkstra(p_last), 0);
  });
  int middle_told = 0;
  p_middle->setOnFinished([&middle_told](zp::DijkstraRequest&) { middle_told++; });
  for (zp::DijkstraRequest* p_r : {p_first, p_middle, p_last}) ASSERT_EQ(p_r->start(), 0);
  zp::Object* p_seeker = new zp::Object;
  p_seeker->setSolidness(zp::SPECTRAL);
  p_seeker->setPosition(zp::Vector(0, 0));
  ASSERT_EQ(p_seeker->findPath(zp::Vector(9, 0)), 0);

  // The cap of 10000 cycles ends the loop even if the search or the middle map never finishes.
  for (int i = 0; i < 10000 && (manager().getPathFindCount() > 0 || p_middle->isComputing()); i++)
    manager().cycleSteps(5);
  // Only p_middle remains registered.
  EXPECT_EQ(manager().getDijkstraCount(), 1);
  EXPECT_EQ(middle_told, 1);
  EXPECT_EQ(p_middle->getMap().getDistance(10, 10), 0.0f);
  EXPECT_EQ(manager().getPathFindCount(), 0);
  // The world holds no objects, so the route runs straight along the row from (0,0) to (9,0),
  // which is 10 nodes.
  EXPECT_EQ(p_seeker->getPath().getNodeCount(), 10);
  kept.push_back(p_middle);
}

TEST_F(DijkstraRequestTest, AFunctionMayStartItsRequestAgainForTheNextGoal) {
  zp::BitGrid open;
  open.resize(20, 1);
  zp::DijkstraRequest* p_request = add(open, 0, 0);
  std::vector<float> far_end;
  // The callback records the distance at (19,0), then moves the goal. The goals go 0, 5, 10,
  // giving distances 19, 14, 9 along the open row. It stops after the third map.
  p_request->setOnFinished([&far_end](zp::DijkstraRequest& r) {
    far_end.push_back(r.getMap().getDistance(19, 0));
    if (far_end.size() == 3) return;
    r.getPlan().clearGoals();
    r.getPlan().addGoal(static_cast<int>(far_end.size()) * 5, 0);
    EXPECT_EQ(r.start(), 0);
  });
  ASSERT_EQ(p_request->start(), 0);
  // The test expects all three maps from this single call, so a restart made inside the callback
  // must be run within the same cycle.
  manager().cycle(100);
  EXPECT_EQ(far_end, (std::vector<float>{19, 14, 9}));
  EXPECT_FALSE(p_request->isComputing());
}

TEST_F(DijkstraRequestTest, BadRequestsAreRefusedWithOneLine) {
  struct Case {
    std::function<int()> call;
    std::string line;
  };
  // This request is never handed to the manager; the unique_ptr keeps ownership of it.
  auto request = std::make_unique<zp::DijkstraRequest>();
  zp::DijkstraRequest* p_request = request.get();
  // The cases run in order and each builds on the state the one before left. First the request has
  // no cells, then it has a 4 x 4 plan with no goal, then it has a goal but a positive flee
  // factor.
  const std::vector<Case> cases = {
      {[] { return manager().addDijkstra(nullptr); }, "PathManager::addDijkstra(): Error! no Dijkstra request given."},
      {[p_request] { return p_request->start(); }, "DijkstraMap::start(): Error! Map has no cells. Nothing computed."},
      {[p_request] {
         p_request->getPlan().setSize(4, 4);
         return p_request->start();
       },
       "DijkstraMap::start(): Error! No goal set. Nothing computed."},
      {[p_request] {
         p_request->getPlan().addGoal(1, 1);
         return p_request->start(0.5f);
       },
       "DijkstraRequest::start(): Error! Flee factor 0.5 not below zero or 0. Nothing computed."},
  };
  for (const Case& c : cases) {
    const size_t before = messages().size();
    EXPECT_EQ(c.call(), -1) << c.line;
    // Each refusal must log exactly one line, the expected message.
    EXPECT_EQ(messagesSince(before), std::vector<std::string>{c.line});
    EXPECT_FALSE(p_request->isComputing());
  }
  // Removing a null pointer or a request the manager never held both fail, and the count stays 0.
  EXPECT_EQ(manager().removeDijkstra(nullptr), -1);
  EXPECT_EQ(manager().removeDijkstra(p_request), -1);
  EXPECT_EQ(manager().getDijkstraCount(), 0);
}

}  // namespace
