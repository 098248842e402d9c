// The scene graph answers collision queries from a spatial index. These tests
// hold it against the plain scan of every solid object: in random worlds whose
// objects move, resize, change solidness and activity and are deleted, every
// answer must be the same list in the same order, and whole runs of world
// updates must deliver the same events.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <zephel/core/Config.h>
#include <zephel/core/ObjectList.h>
#include <zephel/core/ObjectListIterator.h>
#include <zephel/events/EventCollision.h>
#include <zephel/events/EventOut.h>
#include <zephel/graphics/Animation.h>
#include <zephel/graphics/Frame.h>
#include <zephel/graphics/Sprite.h>
#include <zephel/world/Object.h>
#include <zephel/world/SceneGraph.h>
#include <zephel/world/SpatialGrid.h>
#include <zephel/world/WorldManager.h>
#include "WorldFixture.h"

using zp_test::WorldFixture;

namespace {

zp::SceneGraph& sceneGraph() { return zp::WorldManager::getInstance().getSceneGraph(); }

// Floats compared by their bits, so that a box that is no number equals itself.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::vector<zp::Object*> items(const zp::ObjectList& list) {
  std::vector<zp::Object*> v;
  zp::ObjectListIterator li(&list);
  for (li.first(); !li.isDone(); li.next()) v.push_back(li.currentObject());
  return v;
}

// Restarts the world with a grid of the given cell size, as the configuration
// would give it.
void restartWorld(int grid_width, int grid_height) {
  zp::Config::getInstance().loadConfig("grid_width:" + std::to_string(grid_width) +
                                       ",grid_height:" + std::to_string(grid_height) + ",");
  zp::WorldManager& world = zp::WorldManager::getInstance();
  world.shutDown();
  ASSERT_EQ(world.startUp(), 0);
  world.setBoundary(zp::Box(zp::Vector(0, 0), 80, 24));
  world.setView(zp::Box(zp::Vector(0, 0), 80, 24));
}

// Mostly inside an 80 x 24 world and around it, now and then very far out,
// beyond where the grid numbers its cells.
zp::Vector randomPosition(std::mt19937& random) {
  std::uniform_real_distribution<float> x(-8.0f, 88.0f);
  std::uniform_real_distribution<float> y(-8.0f, 32.0f);
  switch (std::uniform_int_distribution<int>(0, 19)(random)) {
    case 0:
      return zp::Vector(x(random) + 1e4f, y(random) - 3e4f);
    case 1:
      return zp::Vector(-1e9f, y(random));
    case 2:
      return zp::Vector(x(random), 4e12f);
    default:
      // Whole and half cells make shared edges common.
      if (std::uniform_int_distribution<int>(0, 1)(random) == 0)
        return zp::Vector(std::round(x(random) * 2.0f) / 2.0f, std::round(y(random) * 2.0f) / 2.0f);
      return zp::Vector(x(random), y(random));
  }
}

// Sizes from empty to several cells; now and then negative (the box is then
// only its corner to the intersection test) or huge.
zp::Box randomBox(std::mt19937& random) {
  std::uniform_real_distribution<float> corner(-3.0f, 1.0f);
  std::uniform_real_distribution<float> size(0.0f, 6.0f);
  float w = std::round(size(random) * 2.0f) / 2.0f;
  float h = size(random);
  switch (std::uniform_int_distribution<int>(0, 24)(random)) {
    case 0:
      w = -w;
      break;
    case 1:
      h = 5e3f;
      break;
    case 2:
      w = 3e9f;
      break;
    default:
      break;
  }
  return zp::Box(zp::Vector(corner(random), corner(random)), w, h);
}

}  // namespace

class SceneGraphDifferentialTest : public WorldFixture {};

TEST_F(SceneGraphDifferentialTest, EveryCollisionQueryMatchesTheScanWhileObjectsChange) {
  struct Grid {
    int width;
    int height;
    unsigned seed;
  };
  // The default cells, cells smaller than most boxes, and one cell for all.
  const Grid grids[] = {{20, 8, 1}, {1, 1, 2}, {3, 5, 3}, {100000, 100000, 4}};
  for (const Grid& grid : grids) {
    SCOPED_TRACE("grid " + std::to_string(grid.width) + " x " + std::to_string(grid.height));
    restartWorld(grid.width, grid.height);
    zp::WorldManager& world = zp::WorldManager::getInstance();
    std::mt19937 random(grid.seed);
    std::vector<zp::Object*> live;
    auto pick = [&]() { return live[std::uniform_int_distribution<size_t>(0, live.size() - 1)(random)]; };
    auto create = [&]() {
      auto* p_o = new zp::Object;
      p_o->setBox(randomBox(random));
      p_o->setPosition(randomPosition(random));
      p_o->setSolidness(std::uniform_int_distribution<int>(0, 2)(random));
      live.push_back(p_o);
    };
    for (int i = 0; i < 150; i++) create();

    int queries = 0;
    int non_empty = 0;
    for (int round = 0; round < 2500; round++) {
      zp::Object* p_o = pick();
      switch (std::uniform_int_distribution<int>(0, 9)(random)) {
        case 0:
        case 1:
        case 2:
          p_o->setPosition(randomPosition(random));
          break;
        case 3:
          p_o->setBox(randomBox(random));
          break;
        case 4:
          p_o->setSolidness(std::uniform_int_distribution<int>(0, 2)(random));
          break;
        case 5:
          p_o->setActive(!p_o->isActive());
          break;
        case 6:
          // Changes that must leave collisions alone.
          p_o->setAltitude(std::uniform_int_distribution<int>(0, 4)(random));
          p_o->setVisible(!p_o->isVisible());
          p_o->setType(p_o->getType() == "A" ? "B" : "A");
          break;
        case 7:
          if (live.size() > 20) {
            world.markForDelete(p_o);
            live.erase(std::find(live.begin(), live.end(), p_o));
            world.update();
          }
          break;
        case 8:
          create();
          break;
        default: {
          // A step of the world moves everything that has a velocity.
          zp::Object* p_moving = pick();
          std::uniform_real_distribution<float> v(-1.5f, 1.5f);
          p_moving->setVelocity(zp::Vector(v(random), v(random)));
          world.update();
          break;
        }
      }
      // Every object asks, whatever its state, where it stands and elsewhere.
      for (int q = 0; q < 4; q++) {
        zp::Object* p_asker = pick();
        zp::Vector where = q == 0 ? p_asker->getPosition() : randomPosition(random);
        std::vector<zp::Object*> indexed = items(sceneGraph().getCollisions(p_asker, where));
        std::vector<zp::Object*> scanned = items(sceneGraph().scanCollisions(p_asker, where));
        ASSERT_EQ(indexed, scanned) << "round " << round << ", object " << p_asker->getId() << " at (" << where.getX()
                                    << ", " << where.getY() << ")";
        // The same objects with their world boxes and a tag for HARD ones, as
        // a path search reads them.
        std::vector<zp::SpatialGrid::Hit> boxes;
        sceneGraph().solidBoxesMeeting(zp::getWorldBox(p_asker, where), p_asker, boxes);
        ASSERT_EQ(boxes.size(), scanned.size()) << "round " << round;
        for (size_t i = 0; i < boxes.size(); i++) {
          ASSERT_EQ(boxes[i].p_object, scanned[i]) << "round " << round;
          zp::Box box = zp::getWorldBox(scanned[i]);
          float x = box.getCorner().getX();
          float y = box.getCorner().getY();
          ASSERT_TRUE(sameBits(boxes[i].x, x) && sameBits(boxes[i].y, y) &&
                      sameBits(boxes[i].far_x, x + box.getHorizontal()) &&
                      sameBits(boxes[i].far_y, y + box.getVertical()))
              << "round " << round;
          ASSERT_EQ(boxes[i].tag, scanned[i]->getSolidness() == zp::HARD ? 1 : 0) << "round " << round;
        }
        queries++;
        if (!scanned.empty()) non_empty++;
      }
    }
    // The index stayed in use throughout, and the answers were not all empty.
    EXPECT_TRUE(sceneGraph().isIndexed());
    EXPECT_GT(non_empty, queries / 10);
  }
}

namespace {

// A moving object that writes down every event it gets, naming objects by the
// order of their creation, so that two runs can be compared line by line.
class Mover : public zp::Object {
 public:
  Mover(int new_serial, std::vector<std::string>& new_log) : serial(new_serial), log(new_log) {}

  int eventHandler(const zp::Event* p_event) override {
    char line[160];
    if (const auto* p_collision = dynamic_cast<const zp::EventCollision*>(p_event)) {
      const auto* p_one = dynamic_cast<const Mover*>(p_collision->getObject1());
      const auto* p_two = dynamic_cast<const Mover*>(p_collision->getObject2());
      std::snprintf(line, sizeof line, "%d: collision %d-%d at %a %a", serial, p_one ? p_one->serial : -1,
                    p_two ? p_two->serial : -1, p_collision->getPosition().getX(), p_collision->getPosition().getY());
      log.push_back(line);
      // The mover turns back on every other bump, so that traffic keeps on.
      if (p_one == this && ++bumps % 2 == 0) turnBack();
      return 1;
    }
    if (p_event->getType() == zp::OUT_EVENT) {
      std::snprintf(line, sizeof line, "%d: out", serial);
      log.push_back(line);
      turnBack();
      return 1;
    }
    return Object::eventHandler(p_event);
  }

  std::string state() const {
    char line[160];
    std::snprintf(line, sizeof line, "%d: at %a %a moving %a %a", serial, getPosition().getX(), getPosition().getY(),
                  getVelocity().getX(), getVelocity().getY());
    return line;
  }

 private:
  void turnBack() {
    zp::Vector v = getVelocity();
    v.scale(-1);
    setVelocity(v);
  }

  int serial;
  int bumps = 0;
  std::vector<std::string>& log;
};

// One seeded run of world updates with random changes between the steps; the
// events and, every few steps, the state of every object, as text. The world
// is shut down at the end; indexed tells whether the index was in use then.
std::vector<std::string> runWorld(unsigned seed, int steps, bool& indexed) {
  std::vector<std::string> log;
  zp::WorldManager& world = zp::WorldManager::getInstance();
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<Mover*> live;
  int serials = 0;
  auto pick = [&]() { return live[std::uniform_int_distribution<size_t>(0, live.size() - 1)(random)]; };
  auto velocity = [&]() { return zp::Vector(unit(random) * 2.0f - 1.0f, unit(random) * 2.0f - 1.0f); };
  auto box = [&]() {
    return zp::Box(zp::Vector(-0.5f, -0.5f), 0.5f + unit(random) * 3.0f, 0.5f + unit(random) * 2.0f);
  };
  auto create = [&]() {
    auto* p_o = new Mover(serials++, log);
    p_o->setBox(box());
    p_o->setPosition(zp::Vector(unit(random) * 80.0f, unit(random) * 24.0f));
    p_o->setVelocity(velocity());
    float kind = unit(random);
    p_o->setSolidness(kind < 0.6f ? zp::HARD : kind < 0.9f ? zp::SOFT : zp::SPECTRAL);
    p_o->setAvoidCollisions(unit(random) < 0.3f);
    p_o->setNoSoft(unit(random) < 0.2f);
    live.push_back(p_o);
  };
  for (int i = 0; i < 120; i++) create();

  for (int step = 0; step < steps; step++) {
    for (int change = 0; change < 3; change++) {
      Mover* p_o = pick();
      switch (std::uniform_int_distribution<int>(0, 6)(random)) {
        case 0:
          p_o->setSolidness(std::uniform_int_distribution<int>(0, 2)(random));
          break;
        case 1:
          p_o->setActive(!p_o->isActive());
          break;
        case 2:
          p_o->setBox(box());
          break;
        case 3:
          if (live.size() > 60) {
            world.markForDelete(p_o);
            live.erase(std::find(live.begin(), live.end(), p_o));
          }
          break;
        case 4:
          create();
          break;
        case 5:
          p_o->setVelocity(velocity());
          break;
        default:
          // Now and then far off the map, and back.
          p_o->setPosition(unit(random) < 0.5f ? zp::Vector(unit(random) * 80.0f, unit(random) * 24.0f)
                                               : zp::Vector(5e5f, -7e5f));
          break;
      }
    }
    log.push_back("step " + std::to_string(step));
    world.update();
    if (step % 25 == 0)
      for (const Mover* p_o : live) log.push_back(p_o->state());
  }
  indexed = sceneGraph().isIndexed();
  // The movers write to this log: they go before it does.
  world.shutDown();
  return log;
}

}  // namespace

TEST_F(SceneGraphDifferentialTest, WorldUpdatesDeliverTheSameEventsAsWithTheScan) {
  const int steps = 2000;
  restartWorld(20, 8);
  ASSERT_EQ(sceneGraph().setIndexed(false), 0);
  bool indexed_at_end = true;
  const std::vector<std::string> scanned = runWorld(7, steps, indexed_at_end);
  EXPECT_FALSE(indexed_at_end);
  int collisions = 0;
  for (const std::string& line : scanned)
    if (line.find("collision") != std::string::npos) collisions++;
  // The world is busy enough for the comparison to mean something.
  ASSERT_GT(collisions, steps);

  struct Grid {
    int width;
    int height;
  };
  for (const Grid& grid : {Grid{20, 8}, Grid{2, 1}}) {
    SCOPED_TRACE("grid " + std::to_string(grid.width) + " x " + std::to_string(grid.height));
    restartWorld(grid.width, grid.height);
    ASSERT_EQ(sceneGraph().setIndexed(true), 0);
    const std::vector<std::string> indexed = runWorld(7, steps, indexed_at_end);
    EXPECT_TRUE(indexed_at_end);
    ASSERT_EQ(indexed.size(), scanned.size());
    for (size_t i = 0; i < scanned.size(); i++) ASSERT_EQ(indexed[i], scanned[i]) << "line " << i;
  }
}

TEST_F(SceneGraphDifferentialTest, AnObjectFiledTwiceMakesTheIndexGiveWayToTheScan) {
  auto* p_a = new zp::Object;
  auto* p_b = new zp::Object;
  p_b->setPosition(zp::Vector(1.5f, 1));
  ASSERT_TRUE(sceneGraph().isIndexed());

  // Filing an object again lists it twice; the index cannot hold that.
  ASSERT_EQ(zp::WorldManager::getInstance().insertObject(p_b), 0);
  EXPECT_TRUE(logged("SceneGraph::indexSolid(): Error! unable to file Object (id " + std::to_string(p_b->getId()) +
                     ") in the spatial index. Scanning instead."));
  EXPECT_FALSE(sceneGraph().isIndexed());
  EXPECT_EQ(items(sceneGraph().getCollisions(p_a, p_a->getPosition())), (std::vector<zp::Object*>{p_b, p_b}));

  // Nor can it be built again while the double entry stays.
  EXPECT_EQ(sceneGraph().setIndexed(true), -1);
  EXPECT_FALSE(sceneGraph().isIndexed());

  ASSERT_EQ(sceneGraph().removeObject(p_b), 0);
  EXPECT_EQ(sceneGraph().setIndexed(true), 0);
  EXPECT_TRUE(sceneGraph().isIndexed());
  EXPECT_EQ(items(sceneGraph().getCollisions(p_a, p_a->getPosition())), std::vector<zp::Object*>{p_b});
}

TEST_F(SceneGraphDifferentialTest, AGridCellThatIsNotPositiveFallsBackToTheDefault) {
  restartWorld(0, -3);
  EXPECT_TRUE(logged("SceneGraph::startUp(): Warning! grid cell 0 x -3 is not positive. Using 20 x 8."));
  EXPECT_TRUE(sceneGraph().isIndexed());
  auto* p_a = new zp::Object;
  auto* p_b = new zp::Object;
  p_b->setPosition(zp::Vector(1.5f, 1.5f));
  EXPECT_EQ(items(sceneGraph().getCollisions(p_a, p_a->getPosition())), std::vector<zp::Object*>{p_b});
}

TEST_F(SceneGraphDifferentialTest, ABoxTakenFromAnAnimationIsSeenByTheIndex) {
  restartWorld(4, 4);
  zp::Object* wall = new zp::Object;
  wall->setPosition(zp::Vector(40, 12));
  zp::Object* probe = new zp::Object;
  probe->setSolidness(zp::SPECTRAL);
  probe->setBox(zp::Box(zp::Vector(0, 0), 0, 0));

  // A wide sprite gives the wall a box reaching well beyond its old cell.
  zp::Sprite sprite(1);
  sprite.setWidth(21);
  sprite.setHeight(3);
  sprite.addFrame(zp::Frame(21, 3, std::string(63, '#')));
  zp::Animation animation;
  animation.setSprite(&sprite);
  wall->setAnimation(animation, true);

  zp::Vector far_edge(49, 12);  // inside the new box, far outside the old one
  EXPECT_EQ(items(sceneGraph().getCollisions(probe, far_edge)), std::vector<zp::Object*>{wall});
  EXPECT_EQ(items(sceneGraph().getCollisions(probe, far_edge)), items(sceneGraph().scanCollisions(probe, far_edge)));
  wall->setAnimation(zp::Animation(), true);  // no sprite: back to the small box
}
