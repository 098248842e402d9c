#include <zephel/path/PathFind.h>

#include <limits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <zephel/path/PathManager.h>
#include <zephel/path/PathMap.h>
#include <zephel/path/SpareStorage.h>
#include <zephel/world/Box.h>
#include <zephel/world/Object.h>
#include <zephel/world/Path.h>
#include <zephel/world/SceneGraph.h>
#include <zephel/world/Vector.h>
#include <zephel/world/WorldManager.h>
#include "LogCapture.h"

namespace {

using Cells = std::vector<std::pair<int, int>>;

Cells cellsOf(const zp::Path& path) {
  Cells cells;
  for (int i = 0; i < path.getNodeCount(); i++) {
    zp::Vector node = path.getNode(i);
    cells.push_back({static_cast<int>(node.getX()), static_cast<int>(node.getY())});
  }
  return cells;
}

class PathFindTest : public zp_test::LogCapture {
 protected:
  void SetUp() override {
    LogCapture::SetUp();
    ASSERT_EQ(zp::WorldManager::getInstance().startUp(), 0);
    setWorld(10, 10);
    seeker = new zp::Object;
    seeker->setSolidness(zp::SPECTRAL);
  }
  void TearDown() override {
    zp::WorldManager::getInstance().shutDown();
    LogCapture::TearDown();
  }

  void setWorld(float width, float height) {
    zp::WorldManager::getInstance().setBoundary(zp::Box(zp::Vector(0, 0), width, height));
  }

  // An object of the given solidness whose box covers the cells from (x, y)
  // to (x + w - 1, y + h - 1).
  zp::Object* block(int x, int y, zp::Solidness solidness = zp::HARD, int w = 1, int h = 1) {
    zp::Object* p_o = new zp::Object;
    p_o->setPosition(zp::Vector(static_cast<float>(x), static_cast<float>(y)));
    p_o->setBox(zp::Box(zp::Vector(-0.5f, -0.5f), w - 0.01f, h - 0.01f));
    EXPECT_EQ(p_o->setSolidness(solidness), 0);
    return p_o;
  }

  // Steps the search to its end; the outcome and how many steps it took.
  std::pair<int, int> finish(zp::PathFind& search) {
    int steps = 0;
    int result = zp::PATH_SEARCHING;
    while (result == zp::PATH_SEARCHING && steps < 100000) {
      result = search.cycleOnce();
      steps++;
    }
    return {result, steps};
  }

  zp::Object* seeker = nullptr;
};

TEST_F(PathFindTest, RoutesOnAnEmptyWorldFollowTheTieBreaks) {
  struct Case {
    std::pair<int, int> start;
    std::pair<int, int> goal;
    Cells route;
  };
  const std::vector<Case> cases = {
      {{0, 0}, {3, 0}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {{0, 0}, {2, 2}, {{0, 0}, {1, 1}, {2, 2}}},
      {{0, 0}, {5, 3}, {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {5, 3}}},
      {{4, 4}, {4, 4}, {{4, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.start.first << "," << c.start.second << ") to (" << c.goal.first << ","
                                    << c.goal.second << ")");
    zp::PathFind search(seeker, c.start.first, c.start.second, c.goal.first, c.goal.second);
    EXPECT_EQ(search.getPath().getNodeCount(), 0);
    EXPECT_EQ(finish(search).first, zp::PATH_FOUND);
    zp::Path path = search.getPath();
    EXPECT_EQ(cellsOf(path), c.route);
    EXPECT_EQ(path.getIndex(), 0);
  }
}

TEST_F(PathFindTest, ADiagonalMayPassOneBlockedCornerButNotTwo) {
  block(1, 0);
  {
    zp::PathFind search(seeker, 0, 0, 1, 1);
    EXPECT_EQ(finish(search).first, zp::PATH_FOUND);
    EXPECT_EQ(cellsOf(search.getPath()), (Cells{{0, 0}, {1, 1}}));
  }
  block(0, 1);
  zp::PathFind search(seeker, 0, 0, 1, 1);
  EXPECT_EQ(finish(search), std::make_pair(int(zp::PATH_FAILED), 1));
  EXPECT_EQ(search.getPath().getNodeCount(), 0);
}

TEST_F(PathFindTest, OnlyTheFirstHardObjectAtACellDecidesAndOneHoldingTheGoalNeverBlocks) {
  // A wall across column 3 with a gap at row 9 forces a long way round,
  // unless the wall piece at (3, 0) lies under an obstacle holding the goal.
  for (int y = 1; y < 9; y++) block(3, y);
  Cells straight = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}};

  SCOPED_TRACE("shelter filed before the wall piece");
  zp::Object* shelter = block(3, 0, zp::HARD, 3, 1);  // covers (3, 0) to (5, 0), the goal among them
  block(3, 0);
  block(1, 0, zp::SOFT);  // SOFT objects never block
  {
    zp::PathFind search(seeker, 0, 0, 5, 0);
    EXPECT_EQ(finish(search).first, zp::PATH_FOUND);
    EXPECT_EQ(cellsOf(search.getPath()), straight);
  }

  SCOPED_TRACE("wall piece filed before the shelter");
  // Re-filing the shelter puts it behind the wall piece in the solid list.
  ASSERT_EQ(shelter->setSolidness(zp::SPECTRAL), 0);
  ASSERT_EQ(shelter->setSolidness(zp::HARD), 0);
  zp::PathFind search(seeker, 0, 0, 5, 0);
  EXPECT_EQ(finish(search).first, zp::PATH_FOUND);
  Cells route = cellsOf(search.getPath());
  ASSERT_FALSE(route.empty());
  EXPECT_EQ(route.back(), std::make_pair(5, 0));
  EXPECT_GT(route.size(), 15u) << "the wall must send the route round by row 9";
}

TEST_F(PathFindTest, ATargetEndsTheRouteAtTheFirstCellWhereTheObjectWouldTouchIt) {
  zp::Object* target = block(8, 0, zp::SOFT);
  // Placed on the goal (7, 0) its box spans x from 4.5 to 8.49, so the seeker
  // (x - 0.5 to x + 0.49) first touches it from (5, 0).
  target->setBox(zp::Box(zp::Vector(-2.5f, -0.5f), 3.99f, 0.99f));
  zp::PathFind search(seeker, 0, 0, 7, 0, target);
  EXPECT_EQ(finish(search).first, zp::PATH_FOUND);
  EXPECT_EQ(cellsOf(search.getPath()), (Cells{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}));
}

TEST_F(PathFindTest, AFinishedSearchReportsItsOutcomeAgainOnLaterSteps) {
  zp::PathFind found(seeker, 0, 0, 2, 0);
  EXPECT_EQ(finish(found).first, zp::PATH_FOUND);
  EXPECT_EQ(found.cycleOnce(), zp::PATH_FOUND);
  EXPECT_EQ(cellsOf(found.getPath()), (Cells{{0, 0}, {1, 0}, {2, 0}}));

  // Walled in: the start is re-expanded and fails again, until the world
  // opens a way, which the next step sees.
  zp::Object* door = block(1, 0);
  block(0, 1);
  block(1, 1);
  zp::PathFind walled(seeker, 0, 0, 3, 0);
  EXPECT_EQ(walled.cycleOnce(), zp::PATH_FAILED);
  EXPECT_EQ(walled.cycleOnce(), zp::PATH_FAILED);
  door->setPosition(zp::Vector(9, 9));
  EXPECT_EQ(finish(walled).first, zp::PATH_FOUND);
  EXPECT_EQ(cellsOf(walled.getPath()), (Cells{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
}

TEST_F(PathFindTest, ASearchThatCannotStartFailsWithALogLine) {
  zp::PathFind outside(seeker, 10, 3, 0, 0);
  EXPECT_EQ(outside.cycleOnce(), zp::PATH_FAILED);
  EXPECT_TRUE(logged("PathFind::cycleOnce(): start cell (10,3) outside the world.  Cannot find path."));

  setWorld(5000, 5000);
  zp::PathFind huge(seeker, 0, 0, 3, 0);
  EXPECT_TRUE(logged("PathFind::PathFind(): Error! unable to allocate node graph of 5000 x 5000 cells."));
  EXPECT_EQ(huge.cycleOnce(), zp::PATH_FAILED);
  EXPECT_EQ(countLogged("PathFind::cycleOnce(): node graph not allocated.  Cannot find path."), 1);
  EXPECT_EQ(huge.getPath().getNodeCount(), 0);
}

TEST_F(PathFindTest, ABoundaryThatChangesDuringASearchKeepsItInsideBoth) {
  zp::PathFind search(seeker, 0, 0, 9, 0);
  EXPECT_EQ(search.cycleOnce(), zp::PATH_SEARCHING);
  // Wider than the node graph: the cells beyond it are never entered.
  setWorld(40, 10);
  EXPECT_EQ(finish(search).first, zp::PATH_FOUND);
  // Narrower: the goal now lies outside, and the search runs dry.
  zp::PathFind cut(seeker, 0, 0, 9, 0);
  setWorld(6, 10);
  EXPECT_EQ(finish(cut).first, zp::PATH_FAILED);
}

TEST_F(PathFindTest, GoalsFarAwayAreMeasuredWithoutOverflow) {
  // Goals outside the world, as far as a cell number goes: the search runs
  // dry over the whole world.
  const std::vector<std::pair<int, int>> far_goals = {
      {std::numeric_limits<int>::min(), 0},
      {std::numeric_limits<int>::max(), std::numeric_limits<int>::min()},
      {-3000, 5}};
  for (const auto& goal : far_goals) {
    zp::PathFind search(seeker, 0, 0, goal.first, goal.second);
    std::pair<int, int> outcome = finish(search);
    EXPECT_EQ(outcome.first, zp::PATH_FAILED) << goal.first << "," << goal.second;
    EXPECT_EQ(outcome.second, 100) << goal.first << "," << goal.second;
  }
  // A goal thousands of cells away along a corridor: the straight line.
  setWorld(3000, 1);
  zp::PathFind along(seeker, 0, 0, 2999, 0);
  EXPECT_EQ(finish(along).first, zp::PATH_FOUND);
  Cells route = cellsOf(along.getPath());
  ASSERT_EQ(route.size(), 3000u);
  for (int x = 0; x < 3000; x++) ASSERT_EQ(route[x], std::make_pair(x, 0));
}

// A map apart from the world: a boundary of its own, a scene graph with no
// object in it, a stamp that changes at every look and storage of its own.
class OwnMap : public zp::PathMap {
 public:
  zp::Box getBoundary() const override { return boundary; }
  const zp::SceneGraph& getSceneGraph() const override { return scene_graph; }
  unsigned long long getStamp() override { return ++stamp; }
  zp::SpareStorage& getSpareStorage() override { return spares; }

  zp::Box boundary;
  zp::SceneGraph scene_graph;
  zp::SpareStorage spares;
  unsigned long long stamp = 0;
};

TEST_F(PathFindTest, ASearchReadsTheMapItIsGivenAndNotTheWorld) {
  // The world is walled off at column 2, which the map does not know; the
  // map is one row of six cells.
  for (int y = 0; y < 10; y++) block(2, y);
  OwnMap map;
  map.boundary = zp::Box(zp::Vector(0, 0), 6, 1);
  const int world_spares = zp::PathManager::getInstance().getSpareStorageCount();
  {
    zp::PathFind across(map, seeker, 0, 0, 5, 0);
    EXPECT_EQ(finish(across).first, zp::PATH_FOUND);
    EXPECT_EQ(cellsOf(across.getPath()), (Cells{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}));
    // A goal in the world but off the map: the search runs dry over the row.
    zp::PathFind off_map(map, seeker, 0, 0, 0, 1);
    EXPECT_EQ(finish(off_map), std::make_pair(int(zp::PATH_FAILED), 6));
  }
  // Both left their storage with the map.
  EXPECT_EQ(map.spares.getCount(), 2);
  EXPECT_EQ(zp::PathManager::getInstance().getSpareStorageCount(), world_spares);
}

TEST(PathFind, CellOfRoundsToTheNearestCellWithinInt) {
  const std::vector<std::pair<float, int>> cases = {
      {0.0f, 0},
      {0.49f, 0},
      {0.5f, 1},
      {2.7f, 3},
      {-0.4f, 0},
      {-0.6f, -1},
      {1e20f, 2147483647},
      {-1e20f, -2147483647 - 1},
      {std::numeric_limits<float>::quiet_NaN(), -1},
  };
  for (const auto& c : cases) EXPECT_EQ(zp::PathFind::cellOf(c.first), c.second) << c.first;
}

}  // namespace
