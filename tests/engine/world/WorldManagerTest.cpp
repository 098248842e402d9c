/*
 * Exercises the world manager through probe objects: which objects hear a collision and whether
 * the mover is stopped, moves driven by velocity and acceleration in update(), out events at the
 * boundary, deletion that markForDelete() delays to the end of the next update(), sliding for hard
 * objects that avoid collisions, draw order, which event labels the world accepts, view placement
 * and following, and start-up and shut-down. The fixture's helpers place probes with unit boxes
 * and pick collision events out of what a probe received. Recycled draws on a small
 * last-freed-first pool, so an object made after a deletion lands at the freed address; the
 * deletion tests use this to check that the deletions list does not keep addresses of objects
 * already gone. Probe::destroyed and Probe::drawn collect ids, in order, across each test.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <zephel/core/ObjectListIterator.h>
#include <zephel/events/EventCollision.h>
#include <zephel/events/EventOut.h>
#include <zephel/graphics/ViewObject.h>
#include <zephel/world/SceneGraph.h>
#include <zephel/world/WorldManager.h>
#include "WorldFixture.h"

using zp_test::LogCapture;
using zp_test::Probe;
using zp_test::Received;
using zp_test::WorldFixture;

namespace {

// Builds on WorldFixture, whose set-up leaves the world already started: a further startUp() only
// logs "already started".
class WorldManagerTest : public WorldFixture {
 protected:
  zp::WorldManager& world() { return zp::WorldManager::getInstance(); }

  // A probe with a unit box centred on its position: edges fall on halves.
  static Probe* place(zp::Solidness solidness, zp::Vector position) {
    auto* p = new Probe();
    // The box corner is (-0.5, -0.5) from the position, so a probe at (10, y) covers 9.5 to 10.5,
    // and a probe one cell to the right shares its edge. setPosition() files the probe without
    // sending collision events, so placing two probes that touch leaves both with nothing
    // received.
    p->setBox(zp::Box(zp::Vector(-0.5f, -0.5f), 1, 1));
    p->setSolidness(solidness);
    p->setPosition(position);
    return p;
  }

  static std::vector<Received> collisions(const Probe* p) {
    // Keeps only collision events, so out events or others a probe hears do not change the counts.
    // The result is a fresh copy on every call, which is why a test may call it several times in a
    // row.
    std::vector<Received> found;
    for (const Received& r : p->received)
      if (r.type == zp::COLLISION_EVENT) found.push_back(r);
    return found;
  }

  static bool contains(const zp::ObjectList& list, const zp::Object* p_o) {
    // Compares addresses only, so the Recycled tests can ask whether an object made at a reused
    // address is listed.
    zp::ObjectListIterator li(&list);
    for (li.first(); !li.isDone(); li.next())
      if (li.currentObject() == p_o) return true;
    return false;
  }
};

void expectNear(zp::Vector actual, zp::Vector expected) {
  // Allows 1e-4 on each axis, for expectations built from fractions such as 80/6 that float
  // arithmetic does not reproduce exactly.
  EXPECT_NEAR(actual.getX(), expected.getX(), 1e-4);
  EXPECT_NEAR(actual.getY(), expected.getY(), 1e-4);
}

// A probe whose storage comes from a small pool that hands out the slot freed
// last, as general allocators often do: an object made after another was
// deleted gets the deleted one's address at once.
class Recycled : public Probe {
 public:
  static void* operator new(std::size_t size);
  static void operator delete(void* p);
};

constexpr int RECYCLED_SLOTS = 4;
alignas(Recycled) unsigned char recycled_pool[RECYCLED_SLOTS][sizeof(Recycled)];
// The free list starts with the four slots in order. new takes from the back and delete pushes
// onto the back, so the slot freed most recently is the next one handed out.
std::vector<void*> recycled_free(std::begin(recycled_pool), std::end(recycled_pool));

void* Recycled::operator new(std::size_t size) {
  // Refuses a request larger than Recycled and an empty pool, so at most RECYCLED_SLOTS Recycled
  // objects can be alive at once.
  if (size > sizeof(Recycled) || recycled_free.empty()) throw std::bad_alloc();
  void* p = recycled_free.back();
  recycled_free.pop_back();
  return p;
}

void Recycled::operator delete(void* p) { recycled_free.push_back(p); }

// Only captures the log: unlike WorldManagerTest, the world is not started for it.
class WorldLifecycleTest : public LogCapture {};

}  // namespace

TEST_F(WorldManagerTest, CollisionsTellBothPartiesAndOnlyHardOrNoSoftStopTheMover) {
  struct Case {
    const char* name;
    zp::Solidness mover;
    zp::Solidness other;
    bool no_soft;
    bool moves;
    bool events;
  };
  // Each case pushes a mover onto the cell of another object. The move is refused only by a hard
  // other for a hard mover, or by a soft other when the mover has no_soft set; whenever neither
  // side is spectral, both sides hear the collision, whether or not the move goes ahead.
  const Case cases[] = {
      {"hard onto hard", zp::HARD, zp::HARD, false, false, true},
      {"hard onto soft", zp::HARD, zp::SOFT, false, true, true},
      {"hard with no_soft onto soft", zp::HARD, zp::SOFT, true, false, true},
      {"soft onto hard", zp::SOFT, zp::HARD, false, true, true},
      {"soft onto soft", zp::SOFT, zp::SOFT, false, true, true},
      {"soft with no_soft onto soft", zp::SOFT, zp::SOFT, true, false, true},
      {"spectral onto hard", zp::SPECTRAL, zp::HARD, false, true, false},
      {"hard onto spectral", zp::HARD, zp::SPECTRAL, false, true, false},
  };
  // Each case goes on its own row, two apart. Boxes are one high, so a pair left in the world by
  // an earlier case never overlaps a later pair.
  float y = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Probe* p_mover = place(c.mover, zp::Vector(10, y));
    p_mover->setNoSoft(c.no_soft);
    Probe* p_other = place(c.other, zp::Vector(11, y));
    const zp::Vector destination(11, y);

    // moveObject() gives 0 when the object moved and -1 when the move was refused.
    EXPECT_EQ(world().moveObject(p_mover, destination), c.moves ? 0 : -1);
    EXPECT_EQ(p_mover->getPosition(), c.moves ? destination : zp::Vector(10, y));
    EXPECT_EQ(p_other->getPosition(), zp::Vector(11, y));

    std::vector<Received> seen_by_mover = collisions(p_mover);
    std::vector<Received> seen_by_other = collisions(p_other);
    ASSERT_EQ(seen_by_mover.size(), c.events ? 1u : 0u);
    ASSERT_EQ(seen_by_other.size(), c.events ? 1u : 0u);
    if (c.events) {
      // Both sides receive the same description: the mover as the first object, the other as the
      // second, and the destination as the position, even for a refused move.
      for (const Received& r : {seen_by_mover[0], seen_by_other[0]}) {
        EXPECT_EQ(r.p_obj1, p_mover);
        EXPECT_EQ(r.p_obj2, p_other);
        EXPECT_EQ(r.position, destination);
      }
    }
    y += 2;
  }
}

TEST_F(WorldManagerTest, EveryObjectInTheWayGetsItsEventEvenOnceTheMoveIsRefused) {
  Probe* p_mover = place(zp::HARD, zp::Vector(10, 10));
  Probe* p_first = place(zp::HARD, zp::Vector(11, 10));
  // The soft probe sits half a cell lower and still overlaps the destination box. Refusal by the
  // hard probe does not stop the search, so the mover hears two events, in the order first then
  // second.
  Probe* p_second = place(zp::SOFT, zp::Vector(11, 10.5f));
  EXPECT_EQ(world().moveObject(p_mover, zp::Vector(11, 10)), -1);
  ASSERT_EQ(collisions(p_mover).size(), 2u);
  EXPECT_EQ(collisions(p_mover)[0].p_obj2, p_first);
  EXPECT_EQ(collisions(p_mover)[1].p_obj2, p_second);
  EXPECT_EQ(collisions(p_first).size(), 1u);
  EXPECT_EQ(collisions(p_second).size(), 1u);
  EXPECT_EQ(p_mover->getPosition(), zp::Vector(10, 10));
}

TEST_F(WorldManagerTest, UpdateMovesByVelocityAndARefusedMoveIsTriedAgain) {
  Probe* p_mover = place(zp::HARD, zp::Vector(10, 10));
  p_mover->setVelocity(zp::Vector(1, 0));
  Probe* p_wall = place(zp::HARD, zp::Vector(12.5f, 10));
  // Objects that do not move are not collision-tested, even when they overlap.
  Probe* p_still = place(zp::HARD, zp::Vector(30, 10));
  Probe* p_overlapping = place(zp::HARD, zp::Vector(30.5f, 10));

  // At velocity (1, 0): the first step reaches 11 (box up to 11.5, clear of the wall's 12 to 13);
  // the second asks for 12, whose box 11.5 to 12.5 overlaps the wall, so it is refused and the
  // mover stays at 11. The velocity survives the refusal, and the third step repeats the attempt
  // and the event.
  world().update();
  EXPECT_EQ(p_mover->getPosition(), zp::Vector(11, 10));
  EXPECT_TRUE(collisions(p_mover).empty());
  world().update();  // touching counts: edges belong to boxes
  EXPECT_EQ(p_mover->getPosition(), zp::Vector(11, 10));
  EXPECT_EQ(collisions(p_mover).size(), 1u);
  world().update();
  EXPECT_EQ(p_mover->getPosition(), zp::Vector(11, 10));
  EXPECT_EQ(collisions(p_mover).size(), 2u);
  EXPECT_EQ(collisions(p_wall).size(), 2u);
  EXPECT_EQ(collisions(p_wall)[1].position, zp::Vector(12, 10));
  EXPECT_FLOAT_EQ(p_mover->getSpeed(), 1);
  EXPECT_TRUE(p_still->received.empty());
  EXPECT_TRUE(p_overlapping->received.empty());
}

TEST_F(WorldManagerTest, ASpeedGainedFromAccelerationMovesTheObjectFromTheNextStep) {
  Probe* p_o = place(zp::SPECTRAL, zp::Vector(5, 5));
  p_o->setAcceleration(zp::Vector(1, 0));
  // Acceleration changes the velocity in a step, but the move in that step uses the velocity from
  // before. Speed goes 0 to 1 with no move, then the move is 1 while speed becomes 2, then the
  // move is 2: x goes 5, 5, 6, 8.
  world().update();
  EXPECT_EQ(p_o->getPosition(), zp::Vector(5, 5));
  EXPECT_FLOAT_EQ(p_o->getSpeed(), 1);
  world().update();
  EXPECT_EQ(p_o->getPosition(), zp::Vector(6, 5));
  world().update();
  EXPECT_EQ(p_o->getPosition(), zp::Vector(8, 5));
}

TEST_F(WorldManagerTest, LeavingTheBoundaryGivesOneOutEventPerExit) {
  struct Move {
    float x;
    int outs_so_far;
  };
  // With the boundary's left edge at 0: at x -0.5 the box covers -1 to 0, touching the edge and
  // still counted inside. At -1 it covers -1.5 to -0.5, out, and one event is sent. Staying out
  // sends nothing more, and coming back to the edge rearms the event for the next exit.
  const Move moves[] = {
      {-0.5f, 0},  // the box's right edge lies on the boundary's left edge: still inside
      {-1.0f, 1},  // fully outside
      {-3.0f, 1},  // further outside
      {-0.5f, 1},  // back on the edge
      {-2.0f, 2},  // out again
      {5.0f, 2},
  };
  Probe* p_o = place(zp::SPECTRAL, zp::Vector(5, 5));
  Probe* p_bystander = place(zp::SPECTRAL, zp::Vector(6, 6));
  for (const Move& m : moves) {
    SCOPED_TRACE(m.x);
    EXPECT_EQ(world().moveObject(p_o, zp::Vector(m.x, 5)), 0);
    EXPECT_EQ(p_o->count(zp::OUT_EVENT), m.outs_so_far);
  }
  // Out events go only to the object that left.
  EXPECT_TRUE(p_bystander->received.empty());
}

TEST_F(WorldManagerTest, MarkedObjectsLiveUntilTheEndOfTheNextUpdateAndAreDeletedOnce) {
  Probe* p_o = place(zp::SPECTRAL, zp::Vector(5, 5));
  p_o->setVelocity(zp::Vector(1, 0));
  const int id = p_o->getId();
  // A second mark still returns 0 and does not lead to a second deletion.
  EXPECT_EQ(world().markForDelete(p_o), 0);
  EXPECT_EQ(world().markForDelete(p_o), 0);
  EXPECT_TRUE(Probe::destroyed.empty());
  EXPECT_TRUE(contains(world().getAllObjects(), p_o));

  // Still moved in the step that deletes it.
  zp::Vector seen_at;
  // The destructor reads the position. Velocity (1, 0) has already taken the object from 5 to 6 in
  // the same update that deletes it.
  p_o->on_destroy = [&seen_at, p_o] { seen_at = p_o->getPosition(); };
  world().update();
  EXPECT_EQ(Probe::destroyed, std::vector<int>{id});
  EXPECT_EQ(seen_at, zp::Vector(6, 5));
  EXPECT_TRUE(world().getAllObjects(true).isEmpty());
  world().update();
  EXPECT_EQ(Probe::destroyed.size(), 1u);
}

TEST_F(WorldManagerTest, HandlersMayCreateAndMarkObjectsDuringUpdate) {
  Probe* p_mover = place(zp::HARD, zp::Vector(10, 10));
  p_mover->setVelocity(zp::Vector(1, 0));
  Probe* p_target = place(zp::SOFT, zp::Vector(11, 10));
  // The target is moved after the mover's collision handler has marked it, so the marked target
  // still moves to (11, 11) before it is deleted.
  p_target->setVelocity(zp::Vector(0, 1));  // after the mover in the walk: still moved
  Probe* p_created = nullptr;
  p_mover->on_event = [&](Probe* p_self, const zp::Event* p_event) {
    if (p_event->getType() != zp::COLLISION_EVENT || p_created != nullptr) return;
    p_created = place(zp::SPECTRAL, zp::Vector(30, 10));
    p_created->setVelocity(zp::Vector(1, 0));
    zp::WorldManager::getInstance().markForDelete(p_target);
    zp::WorldManager::getInstance().markForDelete(p_self);
  };
  zp::Vector target_last_seen;
  p_target->on_destroy = [&] { target_last_seen = p_target->getPosition(); };
  const int mover_id = p_mover->getId();
  const int target_id = p_target->getId();

  world().update();
  // Objects are deleted in the order they were marked: target, then mover.
  EXPECT_EQ(Probe::destroyed, (std::vector<int>{target_id, mover_id}));
  EXPECT_EQ(target_last_seen, zp::Vector(11, 11));
  ASSERT_NE(p_created, nullptr);
  // Created during the walk: filed, but not moved until the next step.
  EXPECT_EQ(p_created->getPosition(), zp::Vector(30, 10));
  // Only the object created in the handler remains. It is filed at once but skipped by the walk
  // already under way.
  EXPECT_EQ(world().getAllObjects().getCount(), 1);
  world().update();
  EXPECT_EQ(p_created->getPosition(), zp::Vector(31, 10));
}

TEST_F(WorldManagerTest, AnObjectMarkedWhileOthersAreDeletedGoesInTheSamePass) {
  Probe* p_first = place(zp::SPECTRAL, zp::Vector(5, 5));
  Probe* p_second = place(zp::SPECTRAL, zp::Vector(6, 6));
  const int second_id = p_second->getId();
  // A mark made from a destructor during the deletion pass is taken up by the same pass, so the
  // second probe is gone after one update and needs no further step.
  p_first->on_destroy = [p_second] { zp::WorldManager::getInstance().markForDelete(p_second); };
  world().markForDelete(p_first);
  world().update();
  EXPECT_EQ(Probe::destroyed.size(), 2u);
  EXPECT_EQ(Probe::destroyed.back(), second_id);
  EXPECT_TRUE(world().getAllObjects(true).isEmpty());
}

// The deletions list must not keep the address of an object already deleted:
// an object made at that address and marked in the same pass would pass for
// marked already and never be deleted.
TEST_F(WorldManagerTest, AnObjectMadeAtAFreedAddressAndMarkedInTheSamePassIsDeleted) {
  // Comes from the pool. Deleting it returns its slot to the back of the free list, and the
  // maker's destructor, which runs next, then receives that slot for its new object.
  auto* p_first = new Recycled();
  const auto first_address = reinterpret_cast<std::uintptr_t>(p_first);
  Probe* p_maker = place(zp::SPECTRAL, zp::Vector(5, 5));
  Recycled* p_made = nullptr;
  int made_id = 0;
  p_maker->on_destroy = [&p_made, &made_id] {
    p_made = new Recycled();
    made_id = p_made->getId();
    zp::WorldManager::getInstance().markForDelete(p_made);
  };
  const int first_id = p_first->getId();
  const int maker_id = p_maker->getId();
  world().markForDelete(p_first);
  world().markForDelete(p_maker);

  world().update();
  ASSERT_NE(p_made, nullptr);
  ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p_made), first_address);  // the pool gave the address back
  EXPECT_EQ(Probe::destroyed, (std::vector<int>{first_id, maker_id, made_id}));
  EXPECT_TRUE(world().getAllObjects(true).isEmpty());
}

// A destructor that marks its own object: the mark must not bring the object
// back for a second deletion.
TEST_F(WorldManagerTest, AnObjectMarkedAgainWhileItIsBeingDeletedIsDeletedOnce) {
  Probe* p_o = place(zp::SPECTRAL, zp::Vector(5, 5));
  const int id = p_o->getId();
  // The object marks itself again from its destructor. The second update shows the mark did not
  // keep it for another deletion.
  p_o->on_destroy = [p_o] { zp::WorldManager::getInstance().markForDelete(p_o); };
  world().markForDelete(p_o);
  world().update();
  EXPECT_EQ(Probe::destroyed, std::vector<int>{id});
  world().update();
  EXPECT_EQ(Probe::destroyed, std::vector<int>{id});
  EXPECT_TRUE(world().getAllObjects(true).isEmpty());
}

TEST_F(WorldManagerTest, GetNormalNamesTheSideOfTheObstacleThatIsTouched) {
  struct Case {
    const char* name;
    zp::Vector position;
    zp::Vector velocity;
    zp::Vector expected;
  };
  // The obstacle's box is [9.5, 10.5] on both axes.
  const Case cases[] = {
      {"coming down from above", zp::Vector(10, 8.75f), zp::Vector(0, 1), zp::Vector(0, -1)},
      {"coming up from below", zp::Vector(10, 11.25f), zp::Vector(0, -1), zp::Vector(0, 1)},
      {"coming from the left", zp::Vector(8.75f, 10), zp::Vector(1, 0), zp::Vector(-1, 0)},
      {"coming from the right", zp::Vector(11.25f, 10), zp::Vector(-1, 0), zp::Vector(1, 0)},
      {"up and left, clear of both edges", zp::Vector(8.75f, 8.75f), zp::Vector(0, 0), zp::Vector(-1, -1)},
      {"up and left, touching the corner point", zp::Vector(9, 9), zp::Vector(0, 0), zp::Vector(0, -1)},
      {"down and right, clear of both edges", zp::Vector(11.25f, 11.25f), zp::Vector(0, 0), zp::Vector(1, 1)},
      {"up and right, moving in diagonally", zp::Vector(11.25f, 8.75f), zp::Vector(-1, 1), zp::Vector(1, -1)},
  };
  // Obstacle box [9.5, 10.5] on both axes. The mover is spectral, so placing and repositioning it
  // never counts as a collision. Each case gives the side touched as a unit component on each
  // axis, negative toward smaller coordinates.
  Probe* p_obstacle = place(zp::HARD, zp::Vector(10, 10));
  Probe* p_o = place(zp::SPECTRAL, zp::Vector(0, 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    p_o->setPosition(c.position);
    p_o->setVelocity(c.velocity);
    EXPECT_EQ(zp::getNormal(p_o, p_obstacle), c.expected);
  }
  EXPECT_FALSE(logged("getNormal(): collision not detected. Returning (0,0)."));

  // Far from the obstacle no side is found: (0, 0) comes back with exactly one log line.
  p_o->setPosition(zp::Vector(30, 30));
  EXPECT_EQ(zp::getNormal(p_o, p_obstacle), zp::Vector(0, 0));
  EXPECT_EQ(countLogged("getNormal(): collision not detected. Returning (0,0)."), 1);
}

TEST_F(WorldManagerTest, AHardObjectAvoidingCollisionsSlidesAlongHardObstacles) {
  struct Extra {
    zp::Solidness solidness;
    zp::Vector position;
  };
  struct Case {
    const char* name;
    zp::Vector start;
    zp::Vector velocity;
    zp::Vector where;
    std::vector<Extra> extras;  // filed after the obstacle
    int result;
    zp::Vector expected;
    int events;  // collision events the mover gets
  };
  // The obstacle stands at (10, 10), its box [9.5, 10.5] on both axes.
  const Case cases[] = {
      // Nothing on the way to it, so the probing step grows until the mover's
      // box sits over the obstacle's top.
      {"along the top",
       zp::Vector(7.5f, 8.75f),
       zp::Vector(1, 0),
       zp::Vector(9.75f, 9.75f),
       {},
       0,
       zp::Vector(8.5f, 8.75f),
       0},
      {"against the left side: stays put",
       zp::Vector(8.75f, 10),
       zp::Vector(1, 0),
       zp::Vector(9.75f, 10),
       {},
       0,
       zp::Vector(8.75f, 10),
       0},
      {"sidestep blocked by another hard object",
       zp::Vector(7.5f, 8.75f),
       zp::Vector(1, 0),
       zp::Vector(9.75f, 9.75f),
       {{zp::HARD, zp::Vector(8.5f, 8)}},
       -1,
       zp::Vector(7.5f, 8.75f),
       0},
      {"sidestep onto a soft object",
       zp::Vector(7.5f, 8.75f),
       zp::Vector(1, 0),
       zp::Vector(9.75f, 9.75f),
       {{zp::SOFT, zp::Vector(8.5f, 8)}},
       0,
       zp::Vector(8.5f, 8.75f),
       1},
      {"into a corner: the slide turns back",
       zp::Vector(8.75f, 8.75f),
       zp::Vector(1, 1),
       zp::Vector(9.75f, 9.75f),
       {},
       0,
       zp::Vector(7.75f, 9.75f),
       0},
  };
  // Each case moves 20 cells further right, keeping it clear of the obstacles and movers that
  // earlier cases leave behind.
  float offset = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const zp::Vector shift(offset, 0);
    Probe* p_obstacle = place(zp::HARD, zp::Vector(10, 10) + shift);
    std::vector<Probe*> extras;
    for (const Extra& e : c.extras) extras.push_back(place(e.solidness, e.position + shift));
    Probe* p_mover = place(zp::HARD, c.start + shift);
    p_mover->setAvoidCollisions(true);
    p_mover->setVelocity(c.velocity);

    // With avoidance the obstacle is never told of a collision. Only an extra soft object that the
    // mover ends up on sends an event, and an extra hard object in the sidestep refuses the whole
    // move with -1, leaving the mover at its start.
    EXPECT_EQ(world().moveObject(p_mover, c.where + shift), c.result);
    expectNear(p_mover->getPosition(), c.expected + shift);
    ASSERT_EQ(static_cast<int>(collisions(p_mover).size()), c.events);
    if (c.events > 0) {
      EXPECT_EQ(collisions(p_mover)[0].position, c.expected + shift);
      EXPECT_EQ(collisions(extras.back()).size(), 1u);
    }
    EXPECT_TRUE(collisions(p_obstacle).empty());
    offset += 20;
  }
}

TEST_F(WorldManagerTest, WithoutAvoidanceAHardObjectJustStops) {
  Probe* p_obstacle = place(zp::HARD, zp::Vector(10, 10));
  Probe* p_mover = place(zp::HARD, zp::Vector(9, 8.75f));
  p_mover->setVelocity(zp::Vector(1, 0));
  // The same approach without avoidance is simply refused, and the obstacle hears the collision.
  EXPECT_EQ(world().moveObject(p_mover, zp::Vector(10, 9.75f)), -1);
  EXPECT_EQ(p_mover->getPosition(), zp::Vector(9, 8.75f));
  EXPECT_EQ(collisions(p_obstacle).size(), 1u);
}

TEST_F(WorldManagerTest, DrawGoesByAltitudeAndSkipsWhatCannotBeSeen) {
  auto at = [](int altitude, zp::Vector position) {
    auto* p = new Probe();
    p->setAltitude(altitude);
    p->setPosition(position);
    return p;
  };
  Probe* p_high = at(3, zp::Vector(10, 10));
  Probe* p_low = at(0, zp::Vector(20, 10));
  Probe* p_middle = at(2, zp::Vector(30, 10));
  at(2, zp::Vector(31, 10))->setVisible(false);
  at(2, zp::Vector(32, 10))->setActive(false);
  at(0, zp::Vector(100, 10));                   // right of the view
  Probe* p_edge = at(4, zp::Vector(-0.4f, 5));  // straddles the view's left edge
  Probe* p_middle_later = at(2, zp::Vector(40, 10));

  // Drawn from the lowest altitude to the highest, and in creation order within one altitude
  // (middle before middle_later). The invisible object, the inactive one and the one right of the
  // view are skipped, while one that only partly overlaps the view's edge is drawn.
  world().draw();
  EXPECT_EQ(Probe::drawn, (std::vector<int>{p_low->getId(), p_middle->getId(), p_middle_later->getId(), p_high->getId(),
                                            p_edge->getId()}));
}

TEST_F(WorldManagerTest, ViewObjectsAreDrawnWhereverTheViewIs) {
  struct ViewProbe : zp::ViewObject {
    int draw() override {
      Probe::drawn.push_back(getId());
      return 0;
    }
  };
  auto* p_view_object = new ViewProbe();
  p_view_object->setPosition(zp::Vector(40, 1));
  auto* p_world_object = new Probe();
  p_world_object->setPosition(zp::Vector(40, 1));

  // The view object's (40, 1) is read in view cells, so it is drawn even with the view moved to
  // (100, 50). The probe's (40, 1) is a world position, outside that view.
  world().setView(zp::Box(zp::Vector(100, 50), 80, 24));
  world().draw();
  EXPECT_EQ(Probe::drawn, std::vector<int>{p_view_object->getId()});
}

TEST_F(WorldManagerTest, IsValidRefusesWhatOthersDeliverOrWhatTheWorldSendsItself) {
  struct Case {
    const char* label;
    bool valid;
    const char* message;
  };
  const Case cases[] = {
      {"zp-keyboard", false, "WorldManager::isValid(): WorldManager does not handle zp-keyboard"},
      {"zp-mouse", false, "WorldManager::isValid(): WorldManager does not handle zp-mouse"},
      {"zp-step", false, "WorldManager::isValid(): WorldManager does not handle zp-step"},
      {"zp-out", false, "WorldManager::isValid(): Event zp-out handled automatically."},
      {"zp-collision", false, "WorldManager::isValid(): Event zp-collision handled automatically."},
      {"NewOrder", true, nullptr},
      {"zp-view", true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Only the log lines written by this call are compared. An accepted label must write nothing.
    size_t before = messages().size();
    EXPECT_EQ(world().isValid(c.label), c.valid);
    std::vector<std::string> written = messages();
    written.erase(written.begin(), written.begin() + before);
    if (c.message != nullptr) {
      EXPECT_EQ(written, std::vector<std::string>{c.message});
    } else {
      EXPECT_TRUE(written.empty());
    }
  }
}

TEST_F(WorldManagerTest, SetViewPositionCentresTheViewInsideTheBoundary) {
  struct Case {
    const char* name;
    float view_width;
    zp::Vector centre;
    zp::Vector corner;
  };
  // The view is centred on the point, then kept inside the 200 x 100 boundary. Example: 80 x 24
  // centred at (10, 5) gives corner (-30, -7), clamped to (0, 0); at (190, 95) it gives (150, 83),
  // clamped to (200-80, 100-24) = (120, 76). A view as wide as the boundary or wider gets x 0.
  const Case cases[] = {
      {"in the middle", 80, zp::Vector(100, 50), zp::Vector(60, 38)},
      {"near the top left", 80, zp::Vector(10, 5), zp::Vector(0, 0)},
      {"near the bottom right", 80, zp::Vector(190, 95), zp::Vector(120, 76)},
      {"as wide as the boundary", 200, zp::Vector(100, 50), zp::Vector(0, 38)},
      {"wider than the boundary", 300, zp::Vector(190, 50), zp::Vector(0, 38)},
  };
  world().setBoundary(zp::Box(zp::Vector(0, 0), 200, 100));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world().setView(zp::Box(zp::Vector(7, 7), c.view_width, 24));
    world().setViewPosition(c.centre);
    EXPECT_EQ(world().getView(), zp::Box(c.corner, c.view_width, 24));
  }
}

TEST_F(WorldManagerTest, ViewSlackOutsideZeroToOneIsStoredWithAWarning) {
  const std::string warning = "WorldManager::setViewSlack(): Warning! view slack units out of range [0-1]";
  world().setViewSlack(zp::Vector(0.5f, 1));
  EXPECT_FALSE(logged(warning));
  // An out-of-range slack is logged but still stored as given.
  world().setViewSlack(zp::Vector(2, 0.5f));
  EXPECT_EQ(countLogged(warning), 1);
  EXPECT_EQ(world().getViewSlack(), zp::Vector(2, 0.5f));
  world().setViewSlack(zp::Vector(0.5f, -0.1f));
  EXPECT_EQ(countLogged(warning), 2);
}

TEST_F(WorldManagerTest, TheViewFollowsAnObjectThatLeavesTheSlackUntilItIsDeleted) {
  world().setBoundary(zp::Box(zp::Vector(0, 0), 200, 100));
  // With slack a third of the 80 x 24 view, the object at 40 may move between 26.67 and 53.33
  // before the view moves. At 60 it is 60-40-80/6 past that edge, and the corner moves by the same
  // amount.
  world().setViewSlack(zp::Vector(1.0f / 3, 1.0f / 3));
  Probe* p_o = place(zp::SPECTRAL, zp::Vector(40, 12));
  EXPECT_EQ(world().setViewFollowing(p_o), 0);
  EXPECT_EQ(world().getView().getCorner(), zp::Vector(0, 0));

  world().moveObject(p_o, zp::Vector(50, 14));  // inside the slack: the view stays
  EXPECT_EQ(world().getView().getCorner(), zp::Vector(0, 0));
  world().moveObject(p_o, zp::Vector(60, 12));  // 60 - 40 - 80/6 cells past the slack
  expectNear(world().getView().getCorner(), zp::Vector(20 - 80.0f / 6, 0));

  world().markForDelete(p_o);
  // Deletion of the followed object clears the following.
  world().update();
  EXPECT_EQ(world().getViewFollowing(), nullptr);
}

// From a view centred at (100, 50) in a 200 x 100 world, with a third of the
// view as slack: the slack spans x 86.67 to 113.33 and y 46 to 54.
TEST_F(WorldManagerTest, TheFollowedViewScrollsTowardsWhereTheObjectLeftTheSlack) {
  struct Case {
    const char* name;
    zp::Vector to;
    zp::Vector corner;
  };
  const Case cases[] = {
      {"inside the slack", zp::Vector(110, 52), zp::Vector(60, 38)},
      {"right", zp::Vector(120, 50), zp::Vector(60 + (120 - (100 + 40.0f / 3)), 38)},
      {"left", zp::Vector(80, 50), zp::Vector(60 - ((100 - 40.0f / 3) - 80), 38)},
      {"down", zp::Vector(100, 60), zp::Vector(60, 38 + (60 - 54))},
      {"up", zp::Vector(100, 40), zp::Vector(60, 38 - (46 - 40))},
      {"down and left", zp::Vector(80, 60), zp::Vector(60 - ((100 - 40.0f / 3) - 80), 38 + (60 - 54))},
  };
  world().setBoundary(zp::Box(zp::Vector(0, 0), 200, 100));
  world().setViewSlack(zp::Vector(1.0f / 3, 1.0f / 3));
  Probe* p_o = place(zp::SPECTRAL, zp::Vector(100, 50));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case puts the object back at the centre and follows again, which brings the view back
    // to corner (60, 38) before the move is checked.
    ASSERT_EQ(p_o->setPosition(zp::Vector(100, 50)), 0);
    ASSERT_EQ(world().setViewFollowing(p_o), 0);
    ASSERT_EQ(world().getView().getCorner(), zp::Vector(60, 38));
    EXPECT_EQ(world().moveObject(p_o, c.to), 0);
    expectNear(world().getView().getCorner(), c.corner);
  }
}

// Objects deleted in one pass leave the lists together at its end; until
// then, a destructor that looks at the world must not find any object that
// is already gone, and must still find those that are not.
TEST_F(WorldManagerTest, DestructorsThatLookAtTheWorldSeeOnlyObjectsStillThere) {
  std::vector<Probe*> probes;
  for (int i = 0; i < 40; i++) {
    // Probes 0, 3, 6 and so on are soft and the rest hard; every fifth is inactive and every
    // seventh invisible, so the scene graph lists differ from one another.
    Probe* p = place(i % 3 == 0 ? zp::SOFT : zp::HARD, zp::Vector(static_cast<float>(i % 8), 2));
    if (i % 5 == 0) p->setActive(false);
    if (i % 7 == 0) p->setVisible(false);
    probes.push_back(p);
  }
  std::vector<const zp::Object*> gone;
  std::vector<std::string> faults;
  // Inactive and filed last: shut-down deletes it after every probe.
  zp::Object* p_looker = new zp::Object;
  p_looker->setSolidness(zp::SPECTRAL);
  p_looker->setActive(false);
  auto look = [&]() {
    zp::SceneGraph& scene_graph = world().getSceneGraph();
    const zp::ObjectList lists[] = {world().getAllObjects(true),
                                    world().getCollisions(p_looker, zp::Vector(3, 2)),
                                    scene_graph.scanCollisions(p_looker, zp::Vector(3, 2)),
                                    scene_graph.solidObjects(),
                                    scene_graph.visibleObjects(2),
                                    scene_graph.objectsOfType("Probe"),
                                    scene_graph.inactiveObjects()};
    for (const zp::ObjectList& list : lists)
      for (const zp::Object* p_o : gone)
        if (contains(list, p_o)) faults.push_back("a deleted object is listed");
    // Every object not yet deleted is still there.
    if (world().getAllObjects(true).getCount() != 41 - static_cast<int>(gone.size()))
      faults.push_back("the world has " + std::to_string(world().getAllObjects(true).getCount()) + " objects with " +
                       std::to_string(gone.size()) + " gone");
  };
  for (Probe* p : probes) {
    // look() runs before the object joins gone: during its own destructor an object is still
    // expected in the world count, and only the ones deleted before it are missing.
    p->on_destroy = [&, p] {
      look();
      gone.push_back(p);
    };
  }
  // Every other probe marked, in an order unlike the filing order.
  for (size_t i = probes.size(); i-- > 0;)
    if (i % 2 == 0) world().markForDelete(probes[i]);
  world().update();
  EXPECT_EQ(gone.size(), 20u);
  look();
  int active_left = 0;
  for (Probe* p : probes)
    if (std::find(gone.begin(), gone.end(), p) == gone.end() && p->isActive()) active_left++;
  // The looker is spectral and inactive, so solidObjects() must hold exactly the surviving active
  // probes.
  EXPECT_EQ(world().getSceneGraph().solidObjects().getCount(), active_left);
  // The rest at shut-down, where the world may be looked at just as well.
  world().shutDown();
  EXPECT_EQ(gone.size(), 40u);
  EXPECT_EQ(faults, std::vector<std::string>{});
  EXPECT_TRUE(world().getAllObjects(true).isEmpty());
  // No line from SceneGraph::removeObject may be logged, whether in the pass or at shut-down.
  EXPECT_EQ(countLogged("SceneGraph::removeObject"), 0);
}

// A destructor run in a deletion pass makes an object at the address of one
// deleted earlier in the pass: the new object is filed and found, and the
// end of the pass takes out only the old one.
TEST_F(WorldManagerTest, AnObjectMadeAtAFreedAddressDuringADeletionPassStaysFiled) {
  std::vector<Recycled*> doomed;
  for (int i = 0; i < 20; i++) {
    // Recycled draws on a pool of a few slots: keep them for the last ones.
    if (i < 20 - RECYCLED_SLOTS) {
      world().markForDelete(place(zp::HARD, zp::Vector(static_cast<float>(i), 1)));
      continue;
    }
    auto* p = new Recycled();
    p->setPosition(zp::Vector(static_cast<float>(i), 1));
    doomed.push_back(p);
    world().markForDelete(p);
  }
  ASSERT_EQ(doomed.size(), static_cast<size_t>(RECYCLED_SLOTS));
  // The last one's destructor runs before its slot is free: the pool gives
  // the new object the slot freed last, that of the one deleted just before.
  const auto reused_address = reinterpret_cast<std::uintptr_t>(doomed[RECYCLED_SLOTS - 2]);
  Recycled* p_made = nullptr;
  doomed.back()->on_destroy = [&p_made] {
    p_made = new Recycled();
    p_made->setPosition(zp::Vector(40, 10));
  };
  world().update();
  ASSERT_NE(p_made, nullptr);
  ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p_made), reused_address);
  // Of the twenty deleted and the one made in the pass, only the new object stays. It must be in
  // every list and found by getCollisions(), even though an object deleted in the same pass had
  // its address.
  zp::ObjectList all = world().getAllObjects(true);
  EXPECT_EQ(all.getCount(), 1);
  EXPECT_TRUE(contains(all, p_made));
  EXPECT_TRUE(contains(world().getSceneGraph().solidObjects(), p_made));
  EXPECT_TRUE(contains(world().getSceneGraph().visibleObjects(2), p_made));
  Probe* p_other = place(zp::HARD, zp::Vector(40, 10));
  EXPECT_TRUE(contains(world().getCollisions(p_other, zp::Vector(40, 10)), p_made));
  EXPECT_EQ(countLogged("SceneGraph::removeObject"), 0);
}

TEST_F(WorldManagerTest, WorldAndViewCoordinatesDifferByTheViewCorner) {
  world().setView(zp::Box(zp::Vector(5, 3), 80, 24));
  // World to view subtracts the view corner: (10, 10) - (5, 3) = (5, 7). viewToWorld adds it back.
  EXPECT_EQ(zp::worldToView(zp::Vector(10, 10)), zp::Vector(5, 7));
  EXPECT_EQ(zp::viewToWorld(zp::Vector(5, 7)), zp::Vector(10, 10));
}

TEST_F(WorldManagerTest, ShutDownDeletesActiveAndInactiveObjects) {
  Probe* p_active = place(zp::HARD, zp::Vector(5, 5));
  Probe* p_inactive = place(zp::HARD, zp::Vector(6, 6));
  p_inactive->setActive(false);
  world().markForDelete(p_active);
  EXPECT_EQ(world().getAllObjects().getCount(), 1);
  EXPECT_EQ(world().getAllObjects(true).getCount(), 2);

  // Shut-down deletes the inactive object and the marked one, two in all.
  world().shutDown();
  EXPECT_EQ(Probe::destroyed.size(), 2u);
  EXPECT_TRUE(world().getAllObjects(true).isEmpty());

  // The old mark went with the object: a new world deletes nothing at its first update.
  ASSERT_EQ(world().startUp(), 0);
  // The first update of the restarted world deletes nothing, so the mark did not outlive the
  // object.
  world().update();
  EXPECT_EQ(Probe::destroyed.size(), 2u);
}

TEST_F(WorldManagerTest, StartingTwiceSaysSoAndKeepsTheObjects) {
  place(zp::HARD, zp::Vector(5, 5));
  // A second startUp() still returns 0 and keeps the probe filed.
  EXPECT_EQ(world().startUp(), 0);
  EXPECT_TRUE(logged("WorldManager::startup(): already started."));
  EXPECT_EQ(world().getAllObjects().getCount(), 1);
}

TEST_F(WorldManagerTest, NoObjectIsRefusedWithALogLine) {
  Probe* p_o = place(zp::HARD, zp::Vector(5, 5));
  EXPECT_EQ(world().insertObject(nullptr), -1);
  EXPECT_EQ(world().removeObject(nullptr), -1);
  EXPECT_EQ(world().moveObject(nullptr, zp::Vector(1, 1)), -1);
  EXPECT_TRUE(world().getCollisions(nullptr, zp::Vector(5, 5)).isEmpty());
  EXPECT_EQ(zp::getNormal(nullptr, p_o), zp::Vector(0, 0));
  EXPECT_EQ(world().markForDelete(nullptr), -1);
  // Each call with no object is refused and writes one line, in this order.
  EXPECT_EQ(messages(), (std::vector<std::string>{
                            "WorldManager::insertObject(): Error! No Object given.",
                            "WorldManager::removeObject(): Error! No Object given.",
                            "WorldManager::moveObject(): Error! No Object given.",
                            "WorldManager::getCollisions(): Error! No Object given.",
                            "getNormal(): Error! No Object given. Returning (0,0).",
                            "WorldManager::markForDelete(): Error! unable to add Object (nil) to deletions list",
                        }));
  // The refused nil mark left nothing in the deletions list: update deletes no object.
  world().update();
  EXPECT_EQ(world().getAllObjects().getCount(), 1);
}

TEST_F(WorldLifecycleTest, ObjectsMadeWhileTheWorldIsStoppedAreNotFiled) {
  Probe::destroyed.clear();
  // Made before startUp(), this probe is not filed, and the world neither lists nor deletes it at
  // any point.
  auto* p_o = new Probe();
  zp::WorldManager& world = zp::WorldManager::getInstance();
  EXPECT_TRUE(world.getAllObjects(true).isEmpty());
  ASSERT_EQ(world.startUp(), 0);
  EXPECT_TRUE(world.getAllObjects(true).isEmpty());
  world.shutDown();
  EXPECT_TRUE(Probe::destroyed.empty());

  // Nobody owns it, so the test does; the world reports it never had it.
  char expected[128];
  // Built with %p from the same pointer, so the expected text matches however the platform prints
  // addresses.
  std::snprintf(expected, sizeof expected, "SceneGraph::removeObject(): Error removing Object (id %d)! Pointer is %p.",
                p_o->getId(), static_cast<void*>(p_o));
  delete p_o;
  EXPECT_TRUE(logged(expected));
}
