// Dijkstra maps against a plain search written here (a priority queue from
// every cell), against the path finder on the same worlds, on maps drawn by
// hand, and with bad input.
#include <zephel/grid/DijkstraMap.h>

#include <cmath>
#include <functional>
#include <limits>
#include <queue>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <zephel/grid/BitGrid.h>
#include <zephel/grid/WorldGrid.h>
#include <zephel/path/PathFind.h>
#include <zephel/world/Box.h>
#include <zephel/world/Object.h>
#include <zephel/world/Path.h>
#include <zephel/world/Vector.h>
#include <zephel/world/WorldManager.h>
#include "LogCapture.h"

namespace {

using DijkstraMapTest = zp_test::LogCapture;

// The cost factor of a diagonal step.
const double ROOT2 = std::sqrt(2.0);
// The distance of a cell the reference search never reaches.
const double NONE = std::numeric_limits<double>::infinity();

// A map with a cost per cell (0 impassable) and the moves of the path finder.
struct Costs {
  int width;
  int height;
  std::vector<int> cost;
  // Off the map reads as 0, so the search and the step checks treat outside cells as impassable.
  int at(int x, int y) const { return x < 0 || y < 0 || x >= width || y >= height ? 0 : cost[y * width + x]; }
};

// The cheapest walk from every cell to the cheapest start: each start begins
// at its value, a step onto a cell costs that cell's cost times 1 or the
// square root of 2, no diagonal between two impassable cells. A plain search
// over a priority queue, from every start at once, in double precision.
std::vector<double> reference(const Costs& map, const std::vector<std::pair<int, double>>& starts) {
  // Every cell starts unreached; the queue pops the smallest value first.
  std::vector<double> best(map.cost.size(), NONE);
  using Entry = std::pair<double, int>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
  for (const auto& [cell, value] : starts) {
    // A cell named twice as a start keeps its lower value.
    if (value < best[cell]) {
      best[cell] = value;
      queue.push({value, cell});
    }
  }
  while (!queue.empty()) {
    auto [d, cell] = queue.top();
    queue.pop();
    // An entry whose cell was improved after it was pushed is skipped.
    if (d > best[cell]) continue;
    const int x = cell % map.width;
    const int y = cell / map.width;
    // Moving from a neighbour onto this cell costs this cell's cost.
    const double cost = map.cost[cell] == 0 ? 1 : map.cost[cell];
    for (int dy = -1; dy <= 1; dy++) {
      for (int dx = -1; dx <= 1; dx++) {
        if (dx == 0 && dy == 0) continue;
        if (map.at(x + dx, y + dy) == 0) continue;
        // A diagonal is refused only when both cells beside it are impassable; one blocked corner
        // still lets it through.
        if (dx != 0 && dy != 0 && map.at(x + dx, y) == 0 && map.at(x, y + dy) == 0) continue;
        const int next = (y + dy) * map.width + x + dx;
        // From a cell of cost 9 at 0, a diagonal neighbour gets 9 * 1.414..., about 12.73, and a
        // straight one 9.
        const double value = d + cost * (dx != 0 && dy != 0 ? ROOT2 : 1.0);
        if (value < best[next]) {
          best[next] = value;
          queue.push({value, next});
        }
      }
    }
  }
  return best;
}

Costs randomCosts(std::mt19937& rng, int width, int height, double blocked, int top_cost) {
  // Cells row-major, y * width + x, as reference() indexes them.
  Costs map{width, height, std::vector<int>(static_cast<size_t>(width) * height)};
  std::bernoulli_distribution impassable(blocked);
  // Each cell is impassable with probability blocked, else costs 1 to top_cost; with top_cost 1
  // every open cell costs 1.
  for (int& cost : map.cost) cost = impassable(rng) ? 0 : 1 + static_cast<int>(rng() % top_cost);
  return map;
}

void load(zp::DijkstraMap& dijkstra, const Costs& map) {
  // A failed assertion here ends only this helper, not the test that called it.
  ASSERT_EQ(dijkstra.setSize(map.width, map.height), 0);
  for (int y = 0; y < map.height; y++)
    for (int x = 0; x < map.width; x++) ASSERT_EQ(dijkstra.setCost(x, y, map.at(x, y)), 0);
}

// Whether two distances agree: both unreached, or within float rounding.
bool same(double expected, float actual) {
  // UNREACHED is compared exactly, not within a tolerance.
  if (expected == NONE) return actual == zp::DijkstraMap::UNREACHED;
  // A relative tolerance of 1e-4, absolute below 1: at 250 the map may be off by 0.025.
  return std::fabs(expected - actual) <= 1e-4 * std::max(1.0, std::fabs(expected));
}

TEST_F(DijkstraMapTest, DistancesAndFleeMapsOfRandomMapsAreThoseOfAPlainSearch) {
  std::mt19937 rng(4242u);
  for (int round = 0; round < 60; round++) {
    // 1 to 30 wide and 1 to 20 high, so single-row and single-column maps occur.
    const int width = 1 + static_cast<int>(rng() % 30);
    const int height = 1 + static_cast<int>(rng() % 20);
    // Even rounds have every open cell at cost 1, odd rounds 1 to 9.
    const Costs map = randomCosts(rng, width, height, 0.25, round % 2 == 0 ? 1 : 9);
    zp::DijkstraMap dijkstra;
    load(dijkstra, map);
    std::vector<std::pair<int, double>> goals;
    const int goal_count = 1 + static_cast<int>(rng() % 4);
    for (int g = 0; g < goal_count; g++) {
      // The first goal is at 0, the others at 0 down to -4.
      const int cell = static_cast<int>(rng() % map.cost.size());
      // Some goals start lower than 0: they draw harder.
      const double value = g == 0 ? 0.0 : -static_cast<double>(rng() % 5);
      // A goal drawn on an impassable cell is dropped before it reaches either search.
      if (map.cost[cell] == 0) continue;
      goals.push_back({cell, value});
      ASSERT_EQ(dijkstra.addGoal(cell % width, cell / width, static_cast<float>(value)), 0);
    }
    // With every goal dropped, the round checks nothing.
    if (goals.empty()) continue;
    ASSERT_EQ(dijkstra.compute(), 0);
    ASSERT_TRUE(dijkstra.isDone());
    // The reference search gets the same goals, in double precision.
    const std::vector<double> expected = reference(map, goals);
    for (int cell = 0; cell < width * height; cell++)
      ASSERT_TRUE(same(expected[cell], dijkstra.getDistance(cell % width, cell / width)))
          << "round " << round << ", cell (" << cell % width << "," << cell / width << "): expected " << expected[cell]
          << ", got " << dijkstra.getDistance(cell % width, cell / width);

    // The flee map: every reached cell starts at its distance times the
    // factor, and the whole is searched again.
    const float factor = round % 3 == 0 ? -1.2f : -2.0f;
    // The factor is -1.2 on every third round, -2 otherwise.
    std::vector<std::pair<int, double>> flee_starts;
    // The flee starts take the map's own float distances, not the reference's, so both searches
    // start from the same values: distance 3 with factor -1.2 starts at -3.6.
    for (int cell = 0; cell < width * height; cell++)
      if (expected[cell] != NONE)
        flee_starts.push_back({cell, static_cast<double>(dijkstra.getDistance(cell % width, cell / width) * factor)});
    // makeFlee() works on the map just computed, as the reference works on its distances.
    ASSERT_EQ(dijkstra.makeFlee(factor), 0);
    const std::vector<double> flee = reference(map, flee_starts);
    for (int cell = 0; cell < width * height; cell++)
      ASSERT_TRUE(same(flee[cell], dijkstra.getDistance(cell % width, cell / width)))
          << "round " << round << ", flee, cell (" << cell % width << "," << cell / width << "): expected "
          << flee[cell] << ", got " << dijkstra.getDistance(cell % width, cell / width);
  }
}

TEST_F(DijkstraMapTest, StepsDownhillFollowACheapestWalkToAGoal) {
  std::mt19937 rng(99u);
  int walks = 0;
  for (int round = 0; round < 40; round++) {
    // 25 x 15 maps, each cell impassable with probability 0.3.
    const Costs map = randomCosts(rng, 25, 15, 0.3, round % 2 == 0 ? 1 : 5);
    zp::DijkstraMap dijkstra;
    load(dijkstra, map);
    // One goal a round; on an impassable cell the round is skipped.
    const int goal = static_cast<int>(rng() % map.cost.size());
    if (map.cost[goal] == 0) continue;
    ASSERT_EQ(dijkstra.addGoal(goal % 25, goal / 25), 0);
    ASSERT_EQ(dijkstra.compute(), 0);
    // Every 7th cell is a start.
    for (int start = 0; start < 25 * 15; start += 7) {
      const float distance = dijkstra.getDistance(start % 25, start / 25);
      if (distance == zp::DijkstraMap::UNREACHED || map.cost[start] == 0) continue;
      zp::GridCell at{start % 25, start / 25};
      double walked = 0;
      zp::GridCell next{-1, -1};
      int steps = 0;
      // nextStep() returns false once at the goal, ending the walk.
      while (dijkstra.nextStep(at.x, at.y, next)) {
        const int dx = next.x - at.x;
        const int dy = next.y - at.y;
        // Each step goes to one of the 8 neighbours.
        ASSERT_TRUE(std::abs(dx) <= 1 && std::abs(dy) <= 1 && (dx || dy));
        ASSERT_NE(map.at(next.x, next.y), 0);
        // The same corner rule as reference().
        ASSERT_FALSE(dx && dy && map.at(at.x + dx, at.y) == 0 && map.at(at.x, at.y + dy) == 0);
        // Each step costs the cell entered, times 1.414... on a diagonal.
        walked += map.at(next.x, next.y) * (dx && dy ? ROOT2 : 1.0);
        at = next;
        // A walk of 1000 steps would mean a loop.
        ASSERT_LT(++steps, 1000);
      }
      // With one goal at 0, every walk ends on it.
      EXPECT_EQ(at, (zp::GridCell{goal % 25, goal / 25}));
      // The walk costs what the map said, within 1e-3 relative, absolute below 1.
      EXPECT_NEAR(walked, distance, 1e-3 * std::max(1.0f, distance));
      walks++;
    }
  }
  // At least 300 walks over the rounds.
  EXPECT_GT(walks, 300);
}

// A world of HARD 1 x 1 objects on the blocked cells: the distance from a
// cell to the goal is the cost of the route the path finder finds from there,
// and no route means no distance.
class DijkstraWorldTest : public zp_test::LogCapture {
 protected:
  void SetUp() override {
    LogCapture::SetUp();
    // Each test begins with a started world.
    ASSERT_EQ(zp::WorldManager::getInstance().startUp(), 0);
  }
  void TearDown() override {
    zp::WorldManager::getInstance().shutDown();
    LogCapture::TearDown();
  }
};

double routeCost(const zp::Path& path) {
  // Every open cell costs 1 here, so a route costs 1 per straight step and 1.414... per diagonal;
  // its first node is the start and costs nothing.
  double cost = 0;
  for (int i = 1; i < path.getNodeCount(); i++) {
    const bool diagonal =
        path.getNode(i).getX() != path.getNode(i - 1).getX() && path.getNode(i).getY() != path.getNode(i - 1).getY();
    cost += diagonal ? ROOT2 : 1.0;
  }
  return cost;
}

TEST_F(DijkstraWorldTest, DistancesAgreeWithThePathFindersRoutesOnRandomWorlds) {
  std::mt19937 rng(31337u);
  zp::WorldManager& world = zp::WorldManager::getInstance();
  int routes = 0;
  int no_routes = 0;
  for (int round = 0; round < 12; round++) {
    const int width = 20 + static_cast<int>(rng() % 20);
    const int height = 10 + static_cast<int>(rng() % 10);
    // Restarting the world drops the last round's objects.
    world.shutDown();
    ASSERT_EQ(world.startUp(), 0);
    // The boundary gives the grid's width and height.
    world.setBoundary(zp::Box(zp::Vector(0, 0), static_cast<float>(width), static_cast<float>(height)));
    std::bernoulli_distribution blocked(0.35);
    std::vector<bool> walls(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; y++)
      for (int x = 0; x < width; x++)
        if ((walls[y * width + x] = blocked(rng))) (new zp::Object)->setPosition(zp::Vector(x, y));
    const int goal_x = static_cast<int>(rng() % width);
    const int goal_y = static_cast<int>(rng() % height);
    // A goal on a wall skips the round.
    if (walls[goal_y * width + goal_x]) continue;
    zp::Object* seeker = new zp::Object;
    // SPECTRAL, the seeker adds no cell to the grid, as the check below shows.
    seeker->setSolidness(zp::SPECTRAL);

    zp::BitGrid grid;
    ASSERT_EQ(zp::gridOfHardObjects(grid), 0);
    for (int i = 0; i < width * height; i++) ASSERT_EQ(grid.get(i % width, i / width), walls[i]);
    zp::DijkstraMap dijkstra;
    // Set cells become impassable and the others cost 1, which is what routeCost() counts.
    ASSERT_EQ(dijkstra.setCosts(grid), 0);
    ASSERT_EQ(dijkstra.addGoal(goal_x, goal_y), 0);
    ASSERT_EQ(dijkstra.compute(), 0);

    // Every 5th cell is a start.
    for (int start = 0; start < width * height; start += 5) {
      if (walls[start]) continue;
      const int x = start % width;
      const int y = start / width;
      seeker->setPosition(zp::Vector(x, y));
      zp::PathFind search(seeker, x, y, goal_x, goal_y);
      int result = zp::PATH_SEARCHING;
      // The search runs one cycle at a time, at most 100000.
      for (int i = 0; i < 100000 && result == zp::PATH_SEARCHING; i++) result = search.cycleOnce();
      const float distance = dijkstra.getDistance(x, y);
      // A route found must cost what the map gives; no route means the map never reached the cell.
      if (result == zp::PATH_FOUND) {
        EXPECT_NEAR(routeCost(search.getPath()), distance, 1e-3)
            << "round " << round << " from (" << x << "," << y << ")";
        routes++;
      } else {
        EXPECT_EQ(result, zp::PATH_FAILED);
        EXPECT_EQ(distance, zp::DijkstraMap::UNREACHED) << "round " << round << " from (" << x << "," << y << ")";
        no_routes++;
      }
    }
  }
  // Both outcomes must occur often enough.
  EXPECT_GT(routes, 200);
  EXPECT_GT(no_routes, 10);
}

TEST_F(DijkstraWorldTest, TheGridOfHardObjectsHoldsTheCellsTheirBoxesHold) {
  zp::WorldManager& world = zp::WorldManager::getInstance();
  // A world 6.5 wide holds 6 whole cells across, the width the check at the end reads.
  world.setBoundary(zp::Box(zp::Vector(0, 0), 6.5f, 4));
  auto place = [](float x, float y, zp::Box box, zp::Solidness solidness) {
    zp::Object* p_o = new zp::Object;
    p_o->setBox(box);
    p_o->setPosition(zp::Vector(x, y));
    p_o->setSolidness(solidness);
    return p_o;
  };
  // A box just under one cell, centred on its position: only cell (1,0) is held.
  place(1, 0, zp::Box(zp::Vector(-0.5f, -0.5f), 0.99f, 0.99f), zp::HARD);
  // Edges count: a box from 3 to 5 across holds 3, 4 and 5.
  place(3, 2, zp::Box(zp::Vector(0, 0), 2, 1), zp::HARD);
  // SOFT objects are left out: cell (0,3) stays clear.
  place(0, 3, zp::Box(zp::Vector(-0.5f, -0.5f), 0.99f, 0.99f), zp::SOFT);
  // The hero is HARD and held like any other until he is excluded below.
  zp::Object* hero = place(5, 0, zp::Box(zp::Vector(-0.5f, -0.5f), 0.99f, 0.99f), zp::HARD);
  // Half off the world: only its part on the map counts.
  place(-1, 1, zp::Box(zp::Vector(0, 0), 1.2f, 0.2f), zp::HARD);

  // Draws the grid as rows of '#' for set cells and '.' for clear ones.
  auto draw = [](const zp::BitGrid& grid) {
    std::vector<std::string> rows;
    for (int y = 0; y < grid.getHeight(); y++) {
      rows.emplace_back();
      for (int x = 0; x < grid.getWidth(); x++) rows.back() += grid.get(x, y) ? '#' : '.';
    }
    return rows;
  };
  zp::BitGrid grid;
  ASSERT_EQ(zp::gridOfHardObjects(grid), 0);
  // Row 0: the first box and the hero; row 1: the part at x 0 of the box that starts at x -1; rows
  // 2 and 3: cells 3 to 5 of the 2 x 1 box at (3,2).
  EXPECT_EQ(draw(grid), (std::vector<std::string>{".#...#", "#.....", "...###", "...###"}));
  // Passing hero leaves him out, clearing (5,0).
  ASSERT_EQ(zp::gridOfHardObjects(grid, hero), 0);
  EXPECT_EQ(draw(grid), (std::vector<std::string>{".#....", "#.....", "...###", "...###"}));

  // A world 0.5 wide holds no whole cell.
  world.setBoundary(zp::Box(zp::Vector(0, 0), 0.5f, 9));
  const size_t before = messages().size();
  EXPECT_EQ(zp::gridOfHardObjects(grid), -1);
  EXPECT_EQ(
      messagesSince(before),
      std::vector<std::string>{"gridOfHardObjects(): Error! World boundary 0.5 x 9 holds no cell. Grid unchanged."});
  // The refused call left the grid 6 wide.
  EXPECT_EQ(grid.getWidth(), 6);
}

// A map drawn as text: '#' impassable, a digit its cost, 'G' a goal of cost
// 1, anything else cost 1.
zp::DijkstraMap mapOf(const std::vector<std::string>& rows) {
  // The size comes from the first row's length and the row count, so every row must be that long.
  zp::DijkstraMap dijkstra;
  dijkstra.setSize(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (int y = 0; y < dijkstra.getHeight(); y++) {
    for (int x = 0; x < dijkstra.getWidth(); x++) {
      const char c = rows[y][x];
      // '1' to '9' cost their digit and '#' 0, so 'G' and '.' cost 1.
      dijkstra.setCost(x, y, c == '#' ? 0 : (c >= '1' && c <= '9') ? c - '0' : 1);
      // Goals take the default value, which the tests below read as distance 0.
      if (c == 'G') dijkstra.addGoal(x, y);
    }
  }
  return dijkstra;
}

TEST_F(DijkstraMapTest, HandDrawnMapsGiveTheirDistancesAndSteps) {
  const float r2 = static_cast<float>(ROOT2);
  struct Case {
    const char* name;
    std::vector<std::string> map;
    zp::GridCell from;
    float distance;
    bool steps;
    zp::GridCell next;
  };
  // From (2,0) of "G9..", the steps onto the 9 and onto G cost 9 + 1 = 10; in the next map, from
  // (2,1), two diagonals round the 9 cost 2 * 1.414..., about 2.83, instead of 10; in ".#" over
  // "#G" both cells beside the only diagonal are '#', so (0,0) is unreached and gets no step.
  const std::vector<Case> cases = {
      {"a corridor", {"G...."}, {4, 0}, 4, true, {3, 0}},
      {"a costly cell counts when entered", {"G9.."}, {2, 0}, 10, true, {1, 0}},
      {"round a costly cell is cheaper", {"....", "G9..", "...."}, {2, 1}, 2 * r2, true, {1, 0}},
      {"no diagonal between two impassable cells", {".#", "#G"}, {0, 0}, zp::DijkstraMap::UNREACHED, false, {0, 0}},
      {"a diagonal past one impassable corner", {"..", "#G"}, {0, 0}, r2, true, {1, 1}},
      {"the nearer of two goals", {"G.....G"}, {4, 0}, 2, true, {5, 0}},
      {"equal goals: the first in order, above-left first", {"G.G", "...", "..."}, {1, 1}, r2, true, {0, 0}},
      {"equal goals: above before left", {".G.", "G..", "..."}, {1, 1}, 1, true, {1, 0}},
      {"a goal is the bottom", {"..G.."}, {2, 0}, 0, false, {0, 0}},
      {"a monster on an impassable cell still finds its way",
       {"G.#."},
       {2, 0},
       zp::DijkstraMap::UNREACHED,
       true,
       {1, 0}},
  };
  // Ties go in neighbour order, above-left before above before left, so equal goals give (0,0) at
  // 1.414... and then (1,0) at 1; on a goal the distance is 0 and no step is given; from a '#'
  // cell the distance is UNREACHED, yet a step to (1,0) is given.
  for (const Case& c : cases) {
    zp::DijkstraMap dijkstra = mapOf(c.map);
    ASSERT_EQ(dijkstra.compute(), 0) << c.name;
    EXPECT_FLOAT_EQ(dijkstra.getDistance(c.from.x, c.from.y), c.distance) << c.name;
    zp::GridCell next{-7, -7};
    EXPECT_EQ(dijkstra.nextStep(c.from.x, c.from.y, next), c.steps) << c.name;
    // Without a step, next keeps the -7 it was given.
    EXPECT_EQ(next, c.steps ? c.next : (zp::GridCell{-7, -7})) << c.name;
  }
}

TEST_F(DijkstraMapTest, AGoalOnAnImpassableCellCanBeSteppedOnto) {
  // The hero is HARD: his cell is impassable, yet the monsters come for him.
  zp::DijkstraMap dijkstra = mapOf({"....", ".#..", "...."});
  // The goal is added on the '#' cell itself.
  ASSERT_EQ(dijkstra.addGoal(1, 1), 0);
  ASSERT_EQ(dijkstra.compute(), 0);
  EXPECT_EQ(dijkstra.getDistance(1, 1), 0.0f);
  // Two steps of cost 1, the last onto the impassable goal, charged 1 as reference() does.
  EXPECT_EQ(dijkstra.getDistance(3, 1), 2.0f);
  zp::GridCell next{};
  ASSERT_TRUE(dijkstra.nextStep(2, 1, next));
  EXPECT_EQ(next, (zp::GridCell{1, 1}));
  // On the goal there is no lower neighbour.
  EXPECT_FALSE(dijkstra.nextStep(1, 1, next));
}

TEST_F(DijkstraMapTest, TheFleeMapSendsAMonsterTheLongWayRoundRatherThanIntoTheNearDeadEnd) {
  // The hero at x = 4 of a corridor; the dead end on the left is 4 away, the
  // right end 9. Chased, a monster right next to him on the left runs left;
  // one on his cell takes the long way.
  zp::DijkstraMap dijkstra = mapOf({"....G........."});
  // Before fleeing, each cell's distance is |x - 4|.
  ASSERT_EQ(dijkstra.compute(), 0);
  ASSERT_EQ(dijkstra.makeFlee(-1.2f), 0);
  // Brute force: the best of every cell's flee value plus the walk there.
  for (int x = 0; x < 14; x++) {
    float best = 1e9f;
    // The inner y runs over the corridor's cells: each one's flee value -1.2 * |y - 4| plus the
    // walk |x - y| to it. From x = 3, the end at 0 gives -4.8 + 3 = -1.8 and the end at 13 gives
    // -10.8 + 10 = -0.8, so left wins; from x = 4 they give -0.8 and -1.8, so right wins.
    for (int y = 0; y < 14; y++) best = std::min(best, -1.2f * std::abs(y - 4) + std::abs(x - y));
    EXPECT_NEAR(dijkstra.getDistance(x, 0), best, 1e-4) << x;
  }
  zp::GridCell next{};
  ASSERT_TRUE(dijkstra.nextStep(3, 0, next));
  EXPECT_EQ(next.x, 2);
  ASSERT_TRUE(dijkstra.nextStep(4, 0, next));
  EXPECT_EQ(next.x, 5);
  // At 13 the flee value -10.8 is already the lowest: no step.
  EXPECT_FALSE(dijkstra.nextStep(13, 0, next));
}

TEST_F(DijkstraMapTest, AMapComputedInStepsOfAnySizeIsTheSameAndDoneAtItsLastCell) {
  std::mt19937 rng(5u);
  // 40 x 30, cells impassable with probability 0.3, costs 1 to 3.
  const Costs map = randomCosts(rng, 40, 30, 0.3, 3);
  zp::DijkstraMap whole;
  load(whole, map);
  ASSERT_EQ(whole.addGoal(20, 15, 0), 0);
  // A second goal at -2 draws harder than the one at 0.
  ASSERT_EQ(whole.addGoal(3, 3, -2), 0);
  ASSERT_EQ(whole.compute(), 0);
  int reached = 0;
  for (int y = 0; y < 30; y++)
    for (int x = 0; x < 40; x++) reached += whole.getDistance(x, y) != zp::DijkstraMap::UNREACHED;
  for (int count : {1, 3, 8, 1000}) {
    zp::DijkstraMap stepped;
    load(stepped, map);
    ASSERT_EQ(stepped.addGoal(20, 15, 0), 0);
    ASSERT_EQ(stepped.addGoal(3, 3, -2), 0);
    // start() settles nothing; step() does the work.
    ASSERT_EQ(stepped.start(), 0);
    int settled = 0;
    int calls = 0;
    while (stepped.isComputing()) {
      EXPECT_FALSE(stepped.isDone());
      // step(count) settles at most count cells and returns how many it settled.
      const int now = stepped.step(count);
      ASSERT_GE(now, 0);
      settled += now;
      calls++;
      // Done in the call that settles the last cell: no call settles none.
      EXPECT_GT(now, 0) << count;
    }
    EXPECT_TRUE(stepped.isDone());
    EXPECT_EQ(settled, reached) << count;
    // Every call but the last settles count cells: 10 reached cells at 3 a call take 4 calls.
    EXPECT_EQ(calls, (reached + count - 1) / count) << count;
    // The stepped map must equal the whole one exactly, not within a tolerance.
    for (int y = 0; y < 30; y++)
      for (int x = 0; x < 40; x++) ASSERT_EQ(stepped.getDistance(x, y), whole.getDistance(x, y)) << count;
    // A finished map settles no more.
    EXPECT_EQ(stepped.step(count), 0);
  }
}

TEST_F(DijkstraMapTest, ChangingTheMapForgetsWhatWasComputed) {
  zp::DijkstraMap dijkstra = mapOf({"G..."});
  ASSERT_EQ(dijkstra.compute(), 0);
  EXPECT_TRUE(dijkstra.isDone());
  // Changing one cost drops the finished map.
  ASSERT_EQ(dijkstra.setCost(2, 0, 3), 0);
  EXPECT_FALSE(dijkstra.isDone());
  zp::GridCell next{};
  const size_t before = messages().size();
  EXPECT_FALSE(dijkstra.nextStep(3, 0, next));
  EXPECT_EQ(messagesSince(before),
            std::vector<std::string>{"DijkstraMap::nextStep(): Error! No finished map. No step."});
  ASSERT_EQ(dijkstra.compute(), 0);
  // Recomputed: from (3,0) the steps onto the new 3, then the 1 and the goal's 1, give 5.
  EXPECT_EQ(dijkstra.getDistance(3, 0), 5.0f);
  dijkstra.clearGoals();
  // Clearing the goals drops the finished map too.
  EXPECT_FALSE(dijkstra.isDone());
  EXPECT_EQ(dijkstra.getGoalCount(), 0);
}

TEST_F(DijkstraMapTest, BadInputIsRefusedWithOneLineAndChangesNothing) {
  // A fresh map has no cells.
  zp::DijkstraMap dijkstra;
  struct Case {
    std::function<int(zp::DijkstraMap&)> call;
    std::string line;
  };
  // On a map with no cells, computing, starting and adding a goal are all refused.
  const std::vector<Case> on_empty = {
      {[](zp::DijkstraMap& d) { return d.compute(); },
       "DijkstraMap::compute(): Error! Map has no cells. Nothing computed."},
      {[](zp::DijkstraMap& d) { return d.start(); },
       "DijkstraMap::start(): Error! Map has no cells. Nothing computed."},
      {[](zp::DijkstraMap& d) { return d.addGoal(0, 0); },
       "DijkstraMap::addGoal(): Error! Goal (0,0) outside the 0 x 0 map. Not added."},
  };
  for (const Case& c : on_empty) {
    const size_t before = messages().size();
    EXPECT_EQ(c.call(dijkstra), -1) << c.line;
    EXPECT_EQ(messagesSince(before), std::vector<std::string>{c.line});
  }

  // A 4 x 2 map with one goal at (0,0), computed, so each refusal below is checked against a
  // finished map.
  dijkstra = mapOf({"G...", "...."});
  ASSERT_EQ(dijkstra.compute(), 0);
  // setCosts() refuses an empty grid through setSize(), whose line it logs; goal values must be
  // numbers in range, so NaN and 1e9 are refused; costs run from 0 to 255; the flee factor must be
  // a number below zero, so 0.5 and minus infinity are refused.
  const std::vector<Case> on_map = {
      {[](zp::DijkstraMap& d) { return d.setSize(0, 4); },
       "DijkstraMap::setSize(): Error! Size 0 x 4 not positive. Map unchanged."},
      {[](zp::DijkstraMap& d) { return d.setSize(-3, -3); },
       "DijkstraMap::setSize(): Error! Size -3 x -3 not positive. Map unchanged."},
      {[](zp::DijkstraMap& d) { return d.setSize(5000, 5000); },
       "DijkstraMap::setSize(): Error! Unable to hold 5000 x 5000 cells. Map unchanged."},
      {[](zp::DijkstraMap& d) { return d.setCosts(zp::BitGrid()); },
       "DijkstraMap::setSize(): Error! Size 0 x 0 not positive. Map unchanged."},
      {[](zp::DijkstraMap& d) { return d.addGoal(4, 0); },
       "DijkstraMap::addGoal(): Error! Goal (4,0) outside the 4 x 2 map. Not added."},
      {[](zp::DijkstraMap& d) { return d.addGoal(-1, 1); },
       "DijkstraMap::addGoal(): Error! Goal (-1,1) outside the 4 x 2 map. Not added."},
      {[](zp::DijkstraMap& d) { return d.addGoal(1, 1, std::nanf("")); },
       "DijkstraMap::addGoal(): Error! Goal value nan out of range. Not added."},
      {[](zp::DijkstraMap& d) { return d.addGoal(1, 1, 1e9f); },
       "DijkstraMap::addGoal(): Error! Goal value 1e+09 out of range. Not added."},
      {[](zp::DijkstraMap& d) { return d.setCost(2, 2, 1); },
       "DijkstraMap::setCost(): Error! Cell (2,2) outside the 4 x 2 map. Nothing set."},
      {[](zp::DijkstraMap& d) { return d.setCost(2, 1, 256); },
       "DijkstraMap::setCost(): Error! Cost 256 not in [0,255]. Nothing set."},
      {[](zp::DijkstraMap& d) { return d.setCost(2, 1, -1); },
       "DijkstraMap::setCost(): Error! Cost -1 not in [0,255]. Nothing set."},
      {[](zp::DijkstraMap& d) { return d.makeFlee(0.5f); },
       "DijkstraMap::makeFlee(): Error! Factor 0.5 not a number below zero. Nothing computed."},
      {[](zp::DijkstraMap& d) { return d.startFlee(-std::numeric_limits<float>::infinity()); },
       "DijkstraMap::startFlee(): Error! Factor -inf not a number below zero. Nothing computed."},
      {[](zp::DijkstraMap& d) {
         zp::GridCell next{};
         // The bool is turned into -1 to fit the table.
         return d.nextStep(9, 9, next) ? 0 : -1;
       },
       "DijkstraMap::nextStep(): Error! Cell (9,9) outside the 4 x 2 map. No step."},
  };
  for (const Case& c : on_map) {
    const size_t before = messages().size();
    EXPECT_EQ(c.call(dijkstra), -1) << c.line;
    EXPECT_EQ(messagesSince(before), std::vector<std::string>{c.line});
    // Nothing lost: the map, its goal and what was computed stand.
    EXPECT_EQ(dijkstra.getWidth(), 4) << c.line;
    EXPECT_EQ(dijkstra.getGoalCount(), 1) << c.line;
    EXPECT_TRUE(dijkstra.isDone()) << c.line;
    // From (3,1): a diagonal to (2,0) at 1.414..., then two straight steps, 2 + 1.414... in all.
    EXPECT_FLOAT_EQ(dijkstra.getDistance(3, 1), 2 + static_cast<float>(ROOT2)) << c.line;
  }

  // With the goals cleared the map is unfinished: fleeing has nothing to flee from, and computing
  // has no goal.
  const std::vector<Case> unfinished = {
      {[](zp::DijkstraMap& d) { return d.makeFlee(); },
       "DijkstraMap::makeFlee(): Error! No finished map to flee from. Nothing computed."},
      {[](zp::DijkstraMap& d) { return d.startFlee(); },
       "DijkstraMap::startFlee(): Error! No finished map to flee from. Nothing computed."},
      {[](zp::DijkstraMap& d) { return d.compute(); }, "DijkstraMap::compute(): Error! No goal set. Nothing computed."},
      {[](zp::DijkstraMap& d) { return d.start(); }, "DijkstraMap::start(): Error! No goal set. Nothing computed."},
  };
  dijkstra.clearGoals();
  for (const Case& c : unfinished) {
    const size_t before = messages().size();
    EXPECT_EQ(c.call(dijkstra), -1) << c.line;
    EXPECT_EQ(messagesSince(before), std::vector<std::string>{c.line});
    // A refused call leaves no computation running.
    EXPECT_FALSE(dijkstra.isComputing());
  }
}

}  // namespace
