// Compares the path search with a plain implementation of the list procedure
// it must agree with (open and closed lists searched linearly, every blocked
// test a fresh collision query) on random worlds, and the cells it counts as
// blocked with one collision query per cell, while the world changes.
#include <zephel/path/PathFind.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <zephel/core/Config.h>
#include <zephel/core/ObjectList.h>
#include <zephel/core/ObjectListIterator.h>
#include <zephel/core/utility.h>
#include <zephel/events/Event.h>
#include <zephel/events/EventPath.h>
#include <zephel/path/PathManager.h>
#include <zephel/world/Box.h>
#include <zephel/world/Object.h>
#include <zephel/world/Path.h>
#include <zephel/world/SceneGraph.h>
#include <zephel/world/Vector.h>
#include <zephel/world/WorldManager.h>
#include "LogCapture.h"

namespace {

using Cell = std::pair<int, int>;

struct ListNode {
  float g = 0;
  float f = 0;
  Cell parent;
};

class ListSearch {
 public:
  ListSearch(zp::Object* p_o, Cell init_start, Cell init_goal, zp::Object* p_init_target)
      : p_object(p_o), p_target(p_init_target), start(init_start), goal(init_goal) {
    zp::Box boundary = zp::WorldManager::getInstance().getBoundary();
    graph.assign(static_cast<int>(boundary.getVertical()),
                 std::vector<ListNode>(static_cast<int>(boundary.getHorizontal())));
    graph[start.second][start.first].g = 0;
  }

  int cycleOnce() {
    Cell current = start;
    if (!open.empty()) {
      size_t best = open.size() - 1;
      for (size_t i = open.size() - 1; i-- > 0;) {
        if (node(open[i]).f < node(open[best]).f) best = i;
      }
      current = open[best];
    }
    for (size_t i = 0; i < open.size(); i++) {
      if (open[i] == current) {
        open.erase(open.begin() + static_cast<long>(i));
        break;
      }
    }
    closed.push_back(current);
    if (current == goal) found = true;
    if (p_target) {
      zp::Box here = zp::getWorldBox(p_object, position(current));
      zp::Box there = zp::getWorldBox(p_target, position(goal));
      if (zp::boxIntersectsBox(here, there)) {
        found = true;
        goal = current;
      }
    }
    if (found) return 2;
    int x = current.first;
    int y = current.second;
    for (int ny = y - 1; ny <= y + 1; ny++) {
      for (int nx = x - 1; nx <= x + 1; nx++) {
        if (nx == x && ny == y) continue;
        zp::Box boundary = zp::WorldManager::getInstance().getBoundary();
        if (nx < 0 || ny < 0 || nx >= static_cast<int>(boundary.getHorizontal()) ||
            ny >= static_cast<int>(boundary.getVertical()))
          continue;
        Cell next(nx, ny);
        if (contains(closed, next)) continue;
        if (isBlocked(nx, ny)) continue;
        if (nx != x && ny != y && isBlocked(nx, y) && isBlocked(x, ny)) continue;
        int dx = nx - x;
        int dy = ny - y;
        float step = static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
        float g_new = step + node(current).g;
        bool in_open = contains(open, next);
        if (in_open && g_new > node(next).g) continue;
        if (!in_open) open.push_back(next);
        int hx = goal.first - nx;
        int hy = goal.second - ny;
        node(next).parent = current;
        node(next).g = g_new;
        node(next).f = g_new + static_cast<float>(std::sqrt(static_cast<double>(hx * hx + hy * hy)));
      }
    }
    return open.empty() ? 0 : 1;
  }

  zp::Path getPath() const {
    zp::Path path;
    if (!found) return path;
    std::vector<Cell> cells;
    for (Cell c = goal; c != start; c = graph[c.second][c.first].parent) cells.push_back(c);
    cells.push_back(start);
    for (auto it = cells.rbegin(); it != cells.rend(); ++it) path.addNode(position(*it));
    return path;
  }

 private:
  static zp::Vector position(Cell c) { return zp::Vector(static_cast<float>(c.first), static_cast<float>(c.second)); }
  static bool contains(const std::vector<Cell>& list, Cell c) {
    for (const Cell& e : list)
      if (e == c) return true;
    return false;
  }
  ListNode& node(Cell c) { return graph[c.second][c.first]; }

  bool isBlocked(int x, int y) const {
    zp::ObjectList collisions = zp::WorldManager::getInstance().getCollisions(p_object, position({x, y}));
    zp::ObjectListIterator li(&collisions);
    for (li.first(); !li.isDone(); li.next()) {
      if (li.currentObject()->getSolidness() != zp::HARD) continue;
      return !zp::boxContainsPosition(zp::getWorldBox(li.currentObject()), position(goal));
    }
    return false;
  }

  zp::Object* p_object;
  zp::Object* p_target;
  Cell start;
  Cell goal;
  std::vector<std::vector<ListNode>> graph;
  std::vector<Cell> open;
  std::vector<Cell> closed;
  bool found = false;
};

// Keeps the first search outcome it is told, then lets the base object end
// the search.
class Recorder : public zp::Object {
 public:
  int eventHandler(const zp::Event* p_event) override {
    if (p_event->getType() == zp::PATH_EVENT) {
      const auto* p_path_event = dynamic_cast<const zp::EventPath*>(p_event);
      if (p_path_event && events++ == 0) {
        result = p_path_event->getResult();
        route = p_path_event->getPath();
      }
    }
    return zp::Object::eventHandler(p_event);
  }
  int events = 0;
  int result = -1;
  zp::Path route;
};

std::string describe(const zp::Path& path) { return zp::toString(path); }

// Steps the search and the list procedure side by side to their end, each
// step's outcome and route alike; between two steps, between (if given) may
// change the world. outcome is the last step's.
void stepAlongside(ListSearch& reference, zp::PathFind& search, int& outcome,
                   const std::function<void()>& between = nullptr) {
  outcome = 1;
  for (int steps = 0; outcome == 1; steps++) {
    ASSERT_LT(steps, 100000);
    outcome = reference.cycleOnce();
    ASSERT_EQ(search.cycleOnce(), outcome) << "at step " << steps;
    ASSERT_EQ(describe(search.getPath()), describe(reference.getPath())) << "at step " << steps;
    if (between) between();
  }
}

// A random world of up to 40 x 40 cells: HARD and some SOFT objects of 1 x 1
// to 3 x 2 cells, at whole or half cells, with boxes that stop short of the
// next cell or reach it exactly; a seeker with a box of its own; start, goal
// and sometimes a target object.
struct World {
  Recorder* seeker = nullptr;
  zp::Object* target = nullptr;
  Cell start;
  Cell goal;
  std::string summary;

  explicit World(uint32_t seed) {
    std::mt19937 rng(seed);
    auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    int width = uniform(1, 40);
    int height = uniform(1, 40);
    zp::WorldManager::getInstance().setBoundary(
        zp::Box(zp::Vector(0, 0), static_cast<float>(width), static_cast<float>(height)));
    auto randomBox = [&](int max_w, int max_h) {
      int w = uniform(1, max_w);
      int h = uniform(1, max_h);
      float shrink = uniform(0, 3) == 0 ? 0.0f : 0.01f;
      return zp::Box(zp::Vector(-0.5f, -0.5f), w - shrink, h - shrink);
    };
    int cells = width * height;
    int count = cells * uniform(0, 30) / 100 / 2;
    for (int i = 0; i < count; i++) {
      zp::Object* p_o = new zp::Object;
      float half_x = uniform(0, 5) == 0 ? 0.5f : 0.0f;
      float half_y = uniform(0, 5) == 0 ? 0.5f : 0.0f;
      p_o->setPosition(zp::Vector(uniform(0, width - 1) + half_x, uniform(0, height - 1) + half_y));
      p_o->setBox(randomBox(3, 2));
      if (uniform(0, 6) == 0) p_o->setSolidness(zp::SOFT);
    }
    start = {uniform(0, width - 1), uniform(0, height - 1)};
    goal = {uniform(0, width - 1), uniform(0, height - 1)};
    seeker = new Recorder;
    seeker->setSolidness(uniform(0, 1) == 0 ? zp::HARD : zp::SPECTRAL);
    seeker->setPosition(zp::Vector(static_cast<float>(start.first), static_cast<float>(start.second)));
    if (uniform(0, 2) == 0) seeker->setBox(randomBox(2, 2));
    if (uniform(0, 2) == 0) {
      target = new zp::Object;
      target->setSolidness(uniform(0, 1) == 0 ? zp::HARD : zp::SOFT);
      target->setPosition(zp::Vector(static_cast<float>(goal.first), static_cast<float>(goal.second)));
      target->setBox(randomBox(3, 3));
    }
    std::ostringstream text;
    text << "seed " << seed << ": " << width << " x " << height << ", " << count << " obstacles, (" << start.first
         << "," << start.second << ") to (" << goal.first << "," << goal.second << ")"
         << (target ? " with a target" : "");
    summary = text.str();
  }
};

class PathFindDifferential : public zp_test::LogCapture {
 protected:
  void SetUp() override {
    LogCapture::SetUp();
    ASSERT_EQ(zp::WorldManager::getInstance().startUp(), 0);
  }
  void TearDown() override {
    zp::WorldManager::getInstance().shutDown();
    zp::PathManager::getInstance().shutDown();
    LogCapture::TearDown();
  }
  void clearWorld() {
    zp::WorldManager::getInstance().shutDown();
    ASSERT_EQ(zp::WorldManager::getInstance().startUp(), 0);
  }
};

TEST_F(PathFindDifferential, EveryStepAgreesWithTheListProcedure) {
  int found = 0;
  int failed = 0;
  for (uint32_t seed = 1; seed <= 200; seed++) {
    World world(seed);
    SCOPED_TRACE(world.summary);
    ListSearch reference(world.seeker, world.start, world.goal, world.target);
    zp::PathFind search(world.seeker, world.start.first, world.start.second, world.goal.first, world.goal.second,
                        world.target);
    int expected;
    ASSERT_NO_FATAL_FAILURE(stepAlongside(reference, search, expected));
    (expected == 2 ? found : failed)++;
    // A finished search keeps reporting; with a target its goal may move on.
    for (int again = 0; again < 3; again++) {
      int outcome = reference.cycleOnce();
      ASSERT_EQ(search.cycleOnce(), outcome) << "after the end, step " << again;
      ASSERT_EQ(describe(search.getPath()), describe(reference.getPath())) << "after the end, step " << again;
    }
    clearWorld();
  }
  // The worlds must exercise both outcomes.
  EXPECT_GT(found, 50);
  EXPECT_GT(failed, 10);
}

TEST_F(PathFindDifferential, SearchesRunByThePathManagerAgreeWithTheListProcedure) {
  ASSERT_EQ(zp::PathManager::getInstance().startUp(), 0);
  for (uint32_t seed = 1001; seed <= 1200; seed++) {
    World world(seed);
    SCOPED_TRACE(world.summary);
    ListSearch reference(world.seeker, world.start, world.goal, world.target);
    int expected = 1;
    for (int steps = 0; expected == 1 && steps < 100000; steps++) expected = reference.cycleOnce();

    if (world.target) {
      ASSERT_EQ(world.seeker->findPath(world.target), 0);
    } else {
      ASSERT_EQ(world.seeker->findPath(
                    zp::Vector(static_cast<float>(world.goal.first), static_cast<float>(world.goal.second))),
                0);
    }
    zp::PathManager::getInstance().cycle(600000);
    ASSERT_EQ(world.seeker->events, 1);
    EXPECT_EQ(world.seeker->result, expected);
    EXPECT_EQ(describe(world.seeker->route), describe(reference.getPath()));
    EXPECT_EQ(zp::PathManager::getInstance().getPathFindCount(), 0);
    EXPECT_EQ(world.seeker->getPathFind(), nullptr);
    if (expected == 2) {
      EXPECT_EQ(describe(world.seeker->getPath()), describe(reference.getPath()));
      EXPECT_TRUE(world.seeker->getFollowPath());
    }
    clearWorld();
  }
}

// What one collision query says of the object placed on a cell, as the list
// procedure asks it: free, blocked, or free because the first HARD object
// there holds the goal.
enum class Verdict { FREE, BLOCKED, HOLDS_GOAL };

Verdict queryCell(zp::Object* p_o, int x, int y, Cell goal) {
  zp::ObjectList collisions =
      zp::WorldManager::getInstance().getCollisions(p_o, zp::Vector(static_cast<float>(x), static_cast<float>(y)));
  zp::ObjectListIterator li(&collisions);
  for (li.first(); !li.isDone(); li.next()) {
    if (li.currentObject()->getSolidness() != zp::HARD) continue;
    zp::Vector goal_position(static_cast<float>(goal.first), static_cast<float>(goal.second));
    return zp::boxContainsPosition(zp::getWorldBox(li.currentObject()), goal_position) ? Verdict::HOLDS_GOAL
                                                                                       : Verdict::BLOCKED;
  }
  return Verdict::FREE;
}

// Objects of every kind the world may hold, at any position: fractional,
// whole and half cells, boxes from empty to several cells wide, now and then
// a negative size, a huge box, a position far away or a size that is no
// number.
class Changer {
 public:
  Changer(uint32_t seed, int init_width, int init_height) : rng(seed), width(init_width), height(init_height) {}

  int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  float real(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }

  zp::Vector position() {
    switch (uniform(0, 29)) {
      case 0:
        return zp::Vector(1e9f, real(0, static_cast<float>(height)));
      case 1:
        return zp::Vector(real(-5e6f, 5e6f), real(-5e6f, 5e6f));
      default:
        break;
    }
    float x = real(-3, static_cast<float>(width) + 2);
    float y = real(-3, static_cast<float>(height) + 2);
    if (uniform(0, 2) == 0) return zp::Vector(std::round(x * 2) / 2, std::round(y * 2) / 2);
    return zp::Vector(x, y);
  }

  zp::Box box() {
    float w = real(0, 4);
    float h = real(0, 3);
    if (uniform(0, 2) == 0) {
      w = std::round(w) - (uniform(0, 1) ? 0.01f : 0.0f);
      h = std::round(h) - (uniform(0, 1) ? 0.01f : 0.0f);
    }
    switch (uniform(0, 39)) {
      case 0:
        w = -w;
        break;
      case 1:
        h = 3e9f;
        break;
      case 2:
        w = std::nanf("");
        break;
      case 3:
        w = 0;
        h = 0;
        break;
      default:
        break;
    }
    return zp::Box(zp::Vector(real(-2.5f, 0.5f), real(-2.5f, 0.5f)), w, h);
  }

  zp::Solidness solidness() {
    int pick = uniform(0, 9);
    return pick < 7 ? zp::HARD : pick < 9 ? zp::SOFT : zp::SPECTRAL;
  }

  zp::Object* add() {
    zp::Object* p_o = new zp::Object;
    p_o->setBox(box());
    p_o->setPosition(position());
    p_o->setSolidness(solidness());
    live.push_back(p_o);
    return p_o;
  }

  // One change of the kinds a world sees between two frames.
  void change() {
    if (live.empty() || uniform(0, 9) == 0) {
      add();
      return;
    }
    size_t i = static_cast<size_t>(uniform(0, static_cast<int>(live.size()) - 1));
    zp::Object* p_o = live[i];
    switch (uniform(0, 5)) {
      case 0:
        p_o->setPosition(position());
        break;
      case 1:
        p_o->setPosition(p_o->getPosition() + zp::Vector(real(-1, 1), real(-1, 1)));
        break;
      case 2:
        p_o->setBox(box());
        break;
      case 3:
        p_o->setSolidness(solidness());
        break;
      case 4:
        p_o->setActive(!p_o->isActive());
        break;
      default:
        delete p_o;
        live.erase(live.begin() + static_cast<long>(i));
        break;
    }
  }

  std::mt19937 rng;
  int width;
  int height;
  std::vector<zp::Object*> live;
};

// Restarts the world with a grid of the given cell size, as the configuration
// would give it, and the index in use or not.
void restartWorld(int grid_width, int grid_height, bool indexed) {
  zp::Config::getInstance().loadConfig("grid_width:" + std::to_string(grid_width) +
                                       ",grid_height:" + std::to_string(grid_height) + ",");
  zp::WorldManager& world = zp::WorldManager::getInstance();
  world.shutDown();
  ASSERT_EQ(world.startUp(), 0);
  ASSERT_EQ(world.getSceneGraph().setIndexed(indexed), 0);
}

TEST_F(PathFindDifferential, BlockedCellsAreThoseThatACollisionQueryPerCellFinds) {
  struct Setting {
    int grid_width;
    int grid_height;
    bool indexed;
  };
  // The default grid cells, cells smaller than a world cell, and no index.
  const Setting settings[] = {{20, 8, true}, {1, 1, true}, {20, 8, false}};
  int counts[3] = {};
  for (const Setting& setting : settings) {
    SCOPED_TRACE("grid " + std::to_string(setting.grid_width) + " x " + std::to_string(setting.grid_height) +
                 (setting.indexed ? ", indexed" : ", scanned"));
    for (uint32_t seed = 1; seed <= 12; seed++) {
      restartWorld(setting.grid_width, setting.grid_height, setting.indexed);
      Changer changer(seed, 0, 0);
      // Wider than a chunk of the search's storage, so that objects reach
      // across chunk edges.
      int width = changer.uniform(1, 40);
      int height = changer.uniform(1, 40);
      changer.width = width;
      changer.height = height;
      zp::WorldManager::getInstance().setBoundary(
          zp::Box(zp::Vector(0, 0), static_cast<float>(width), static_cast<float>(height)));
      int obstacles = width * height / changer.uniform(3, 12);
      for (int i = 0; i < obstacles; i++) changer.add();

      zp::Object* seeker = new zp::Object;
      seeker->setSolidness(changer.uniform(0, 1) ? zp::HARD : zp::SPECTRAL);
      // Boxes up to several cells wide, at fractional offsets; some odd ones.
      if (changer.uniform(0, 3) != 0) seeker->setBox(changer.box());
      Cell goal(changer.uniform(0, width - 1), changer.uniform(0, height - 1));
      zp::PathFind search(seeker, 0, 0, goal.first, goal.second);

      for (int round = 0; round < 4; round++) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round));
        for (int y = -1; y <= height; y++) {
          for (int x = -1; x <= width; x++) {
            Verdict verdict = queryCell(seeker, x, y, goal);
            bool outside = x < 0 || y < 0 || x >= width || y >= height;
            bool expected = !outside && verdict == Verdict::BLOCKED;
            ASSERT_EQ(search.blockedAt(x, y), expected) << "cell (" << x << "," << y << ")";
            if (!outside) counts[static_cast<int>(verdict)]++;
          }
        }
        // Changes as between two frames: objects move, resize, change
        // solidness or activity, go away or come; the seeker's box too.
        for (int i = changer.uniform(1, 8); i > 0; i--) changer.change();
        if (changer.uniform(0, 3) == 0) seeker->setBox(changer.box());
      }
    }
  }
  // Every verdict is well represented.
  EXPECT_GT(counts[static_cast<int>(Verdict::FREE)], 1000);
  EXPECT_GT(counts[static_cast<int>(Verdict::BLOCKED)], 1000);
  EXPECT_GT(counts[static_cast<int>(Verdict::HOLDS_GOAL)], 10);
}

TEST_F(PathFindDifferential, EveryStepAgreesWithTheListProcedureWhileTheWorldChanges) {
  ASSERT_EQ(zp::PathManager::getInstance().startUp(), 0);
  int found = 0;
  int failed = 0;
  // One world size throughout: each search takes over the storage of the one
  // before it.
  const int width = 30;
  const int height = 24;
  for (uint32_t seed = 1; seed <= 60; seed++) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    clearWorld();
    zp::WorldManager::getInstance().setBoundary(
        zp::Box(zp::Vector(0, 0), static_cast<float>(width), static_cast<float>(height)));
    Changer changer(seed, width, height);
    for (int i = width * height / 6; i > 0; i--) changer.add();
    Cell start(changer.uniform(0, width - 1), changer.uniform(0, height - 1));
    Cell goal(changer.uniform(0, width - 1), changer.uniform(0, height - 1));
    auto* seeker = new Recorder;
    seeker->setSolidness(zp::SPECTRAL);
    seeker->setPosition(zp::Vector(static_cast<float>(start.first), static_cast<float>(start.second)));
    if (changer.uniform(0, 1) == 0)
      seeker->setBox(zp::Box(zp::Vector(changer.real(-1.5f, 0), changer.real(-1.5f, 0)), changer.real(0.5f, 2.5f),
                             changer.real(0.5f, 2.5f)));
    if (seed > 1) {
      EXPECT_EQ(zp::PathManager::getInstance().getSpareStorageCount(), 1);
    }
    ListSearch reference(seeker, start, goal, nullptr);
    zp::PathFind search(seeker, start.first, start.second, goal.first, goal.second);
    EXPECT_EQ(zp::PathManager::getInstance().getSpareStorageCount(), 0);
    int expected;
    // Now and then the world changes between two steps, as between frames.
    ASSERT_NO_FATAL_FAILURE(stepAlongside(reference, search, expected, [&changer] {
      if (changer.uniform(0, 4) == 0) changer.change();
    }));
    (expected == 2 ? found : failed)++;
  }
  EXPECT_GT(found, 10);
  EXPECT_GT(failed, 3);
}

// One world and one storage for over a thousand searches in a row, so that
// the search number wraps around: mostly nothing changes between two
// searches, and what the one before worked out of the blocked cells holds.
// Seekers of the same box (one of them HARD, so no obstacle to itself) and
// of another box take turns; goals fall now and then inside a HARD object;
// now and then the world changes. Every blocked cell, outcome and route must
// be what a fresh look gives.
TEST_F(PathFindDifferential, SearchesOneAfterAnotherKeepWhatStillHolds) {
  ASSERT_EQ(zp::PathManager::getInstance().startUp(), 0);
  const int width = 11;
  const int height = 9;
  zp::WorldManager::getInstance().setBoundary(
      zp::Box(zp::Vector(0, 0), static_cast<float>(width), static_cast<float>(height)));
  Changer changer(77, width, height);
  for (int i = width * height / 5; i > 0; i--) changer.add();
  zp::Box small(zp::Vector(-0.5f, -0.5f), 0.99f, 0.99f);
  zp::Object* seekers[4];
  for (zp::Object*& p_seeker : seekers) {
    p_seeker = new zp::Object;
    p_seeker->setSolidness(zp::SPECTRAL);
    p_seeker->setBox(small);
  }
  // In the middle of the map: an obstacle to the others.
  seekers[2]->setSolidness(zp::HARD);
  seekers[2]->setPosition(zp::Vector(width / 2, height / 2));
  seekers[3]->setBox(zp::Box(zp::Vector(-1, -0.5f), 1.99f, 0.99f));

  int counts[3] = {};
  int found = 0;
  for (int n = 0; n < 1100; n++) {
    SCOPED_TRACE("search " + std::to_string(n));
    if (changer.uniform(0, 7) == 0) changer.change();
    zp::Object* p_seeker = seekers[changer.uniform(0, 3)];
    Cell start(changer.uniform(0, width - 1), changer.uniform(0, height - 1));
    Cell goal(changer.uniform(0, width - 1), changer.uniform(0, height - 1));
    // A goal inside a HARD object frees that object's cells.
    if (changer.uniform(0, 4) == 0) {
      for (zp::Object* p_o : changer.live) {
        if (p_o->getSolidness() != zp::HARD || !p_o->isActive()) continue;
        zp::Vector corner = zp::getWorldBox(p_o).getCorner();
        Cell inside(static_cast<int>(std::ceil(corner.getX())), static_cast<int>(std::ceil(corner.getY())));
        if (inside.first < 0 || inside.second < 0 || inside.first >= width || inside.second >= height) continue;
        if (queryCell(p_seeker, inside.first, inside.second, inside) != Verdict::HOLDS_GOAL) continue;
        goal = inside;
        break;
      }
    }
    ListSearch reference(p_seeker, start, goal, nullptr);
    zp::PathFind search(p_seeker, start.first, start.second, goal.first, goal.second);
    int outcome;
    ASSERT_NO_FATAL_FAILURE(stepAlongside(reference, search, outcome));
    if (outcome == 2) found++;
    for (int y = 0; y < height; y++) {
      for (int x = 0; x < width; x++) {
        Verdict verdict = queryCell(p_seeker, x, y, goal);
        ASSERT_EQ(search.blockedAt(x, y), verdict == Verdict::BLOCKED) << "cell (" << x << "," << y << ")";
        counts[static_cast<int>(verdict)]++;
      }
    }
  }
  EXPECT_GT(found, 300);
  EXPECT_GT(counts[static_cast<int>(Verdict::BLOCKED)], 10000);
  EXPECT_GT(counts[static_cast<int>(Verdict::HOLDS_GOAL)], 100);
  for (zp::Object* p_seeker : seekers) delete p_seeker;
}

// Each kind of change a HARD obstacle can see between two searches over the
// same storage, alone: the second search sees the world as it is.
TEST_F(PathFindDifferential, EachKindOfChangeBetweenTwoSearchesIsSeen) {
  struct Change {
    const char* name;
    zp::Solidness before;
    void (*apply)(zp::Object*);
  };
  const Change changes[] = {
      {"HARD to SOFT", zp::HARD, [](zp::Object* p_o) { p_o->setSolidness(zp::SOFT); }},
      {"SOFT to HARD", zp::SOFT, [](zp::Object* p_o) { p_o->setSolidness(zp::HARD); }},
      {"HARD to SPECTRAL", zp::HARD, [](zp::Object* p_o) { p_o->setSolidness(zp::SPECTRAL); }},
      {"SPECTRAL to HARD", zp::SPECTRAL, [](zp::Object* p_o) { p_o->setSolidness(zp::HARD); }},
      {"moved", zp::HARD, [](zp::Object* p_o) { p_o->setPosition(zp::Vector(1, 3)); }},
      {"new box", zp::HARD, [](zp::Object* p_o) { p_o->setBox(zp::Box(zp::Vector(-1, -1), 2, 2)); }},
      {"deactivated", zp::HARD, [](zp::Object* p_o) { p_o->setActive(false); }},
      {"deleted", zp::HARD, [](zp::Object* p_o) { zp::WorldManager::getInstance().markForDelete(p_o); }},
  };
  ASSERT_EQ(zp::PathManager::getInstance().startUp(), 0);
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    clearWorld();
    zp::WorldManager::getInstance().setBoundary(zp::Box(zp::Vector(0, 0), 6, 6));
    zp::Object* p_obstacle = new zp::Object;
    p_obstacle->setPosition(zp::Vector(3, 2));
    p_obstacle->setSolidness(change.before);
    zp::Object* p_seeker = new zp::Object;
    p_seeker->setSolidness(zp::SPECTRAL);
    for (int search_number = 0; search_number < 2; search_number++) {
      zp::PathFind search(p_seeker, 0, 0, 5, 5);
      while (search.cycleOnce() == 1) {
      }
      for (int y = 0; y < 6; y++)
        for (int x = 0; x < 6; x++)
          ASSERT_EQ(search.blockedAt(x, y), queryCell(p_seeker, x, y, {5, 5}) == Verdict::BLOCKED)
              << "search " << search_number << ", cell (" << x << "," << y << ")";
      if (search_number == 0) {
        change.apply(p_obstacle);
        // A deletion takes effect with the world's next update.
        zp::WorldManager::getInstance().update();
      }
    }
  }
}

}  // namespace
