/*
 * Exercises zp::Object through the world that files it: id assignment, defaults, setters that
 * refuse or skip a change, event interest routed to the producing manager, sprite and animation
 * boxes, velocity kept as speed and direction, acceleration and path following. ObjectTest runs on
 * WorldFixture, where objects are filed with the started world on construction, while
 * UnfiledObjectTest only captures the log, so the world is not started. Probe records the id of
 * each destroyed probe in a shared destroyed list and the events it gets in received, in delivery
 * order. Failures are checked through the exact log line read back by logged, countLogged or
 * messages.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <zephel/core/GameManager.h>
#include <zephel/events/EventCollision.h>
#include <zephel/events/EventKeyboard.h>
#include <zephel/events/EventMouse.h>
#include <zephel/events/EventNetwork.h>
#include <zephel/events/EventStep.h>
#include <zephel/graphics/Animation.h>
#include <zephel/graphics/Sprite.h>
#include <zephel/input/InputManager.h>
#include <zephel/net/NetworkManager.h>
#include <zephel/world/Object.h>
#include <zephel/world/WorldManager.h>
#include "WorldFixture.h"

using zp_test::LogCapture;
using zp_test::Probe;
using zp_test::WorldFixture;

namespace {

class ObjectTest : public WorldFixture {};

// Objects the world never filed, because it was not started.
class UnfiledObjectTest : public LogCapture {};

}  // namespace

// Ids come from a running counter: removing id 2 does not free it, so the next object gets 3.
TEST_F(ObjectTest, IdsStartAtOneAndAreNeverReused) {
  auto* p_first = new Probe();
  auto* p_second = new Probe();
  EXPECT_EQ(p_first->getId(), 1);
  EXPECT_EQ(p_second->getId(), 2);
  zp::WorldManager::getInstance().markForDelete(p_second);
  zp::WorldManager::getInstance().update();
  // An assert, because the claim about the next id only holds if the world really destroyed the
  // second probe during update.
  ASSERT_EQ(Probe::destroyed, std::vector<int>{2});
  auto* p_third = new Probe();
  EXPECT_EQ(p_third->getId(), 3);
}

TEST_F(ObjectTest, ANewObjectHasItsDefaultsAndEveryAttributeMarkedModified) {
  zp::Object* p_o = new zp::Object();
  EXPECT_EQ(p_o->getType(), "(Undefined)");
  EXPECT_TRUE(p_o->isActive());
  EXPECT_TRUE(p_o->isVisible());
  // A 0.99 by 0.99 box with its corner at (-0.5, -0.5) spans just under one unit around the
  // position.
  EXPECT_EQ(p_o->getBox(), zp::Box(zp::Vector(-0.5f, -0.5f), 0.99f, 0.99f));
  EXPECT_EQ(p_o->getPosition(), zp::Vector(1, 1));
  EXPECT_EQ(p_o->getVelocity(), zp::Vector(0, 0));
  EXPECT_EQ(p_o->getAcceleration(), zp::Vector(0, 0));
  EXPECT_EQ(p_o->getAltitude(), 2);
  EXPECT_EQ(p_o->getSolidness(), zp::HARD);
  EXPECT_FALSE(p_o->getNoSoft());
  EXPECT_FALSE(p_o->getAvoidCollisions());
  EXPECT_FALSE(p_o->getFollowPath());
  EXPECT_EQ(p_o->getShape().getType(), zp::SHAPE_NONE);
  EXPECT_EQ(p_o->getAnimation().getSprite(), nullptr);
  EXPECT_EQ(p_o->getEventCount(), 0);
  // Attributes are checked by index from 0 to ATTRIBUTE_COUNT - 1, and the streamed index names
  // any attribute left unmarked.
  for (int i = 0; i < zp::ATTRIBUTE_COUNT; i++) EXPECT_TRUE(p_o->isModified(static_cast<zp::Attribute>(i))) << i;
  // Filed with the world at once.
  zp::ObjectList all = zp::WorldManager::getInstance().getAllObjects(true);
  EXPECT_EQ(all.getCount(), 1);
}

TEST_F(ObjectTest, OutOfRangeAltitudeAndSolidnessAreRefusedWithTheirMessage) {
  // Each case's set returns the setter's status, so one loop can check every refusal the same way.
  struct Case {
    const char* name;
    std::function<int(zp::Object*)> set;
    std::string message;
  };
  const Case cases[] = {
      {"altitude 5", [](zp::Object* p) { return p->setAltitude(5); },
       "Object::setAltitude(): Altitude 5 not in range [0,4].  Ignored."},
      {"altitude -1", [](zp::Object* p) { return p->setAltitude(-1); },
       "Object::setAltitude(): Altitude -1 not in range [0,4].  Ignored."},
      {"solidness 3", [](zp::Object* p) { return p->setSolidness(3); },
       "Object::setSolidness(): Solidness 3 not one of HARD, SOFT or SPECTRAL."},
      {"solidness -1", [](zp::Object* p) { return p->setSolidness(-1); },
       "Object::setSolidness(): Solidness -1 not one of HARD, SOFT or SPECTRAL."},
  };
  auto* p_o = new Probe();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case logs a different text, so a count of exactly one per case also shows the refusal
    // is not logged twice.
    EXPECT_EQ(c.set(p_o), -1);
    EXPECT_EQ(countLogged(c.message), 1);
  }
  // After all four refusals the defaults stand: altitude 2, inside [0,4], and HARD.
  EXPECT_EQ(p_o->getAltitude(), 2);
  EXPECT_EQ(p_o->getSolidness(), zp::HARD);
}

TEST_F(UnfiledObjectTest, SettersAskTheSceneGraphOnlyForAChangeAndKeepTheValueWhenItRefuses) {
  // The world is not started, so the object is in none of the scene graph's
  // lists and every re-filing fails.
  auto* p_o = new Probe("Loose");
  // The log size is taken here so the comparison below proves that setting a value equal to the
  // current one logs nothing.
  size_t before = messages().size();
  // Each of these four values equals the object's default, so the setter returns 0 without asking
  // the scene graph.
  EXPECT_EQ(p_o->setAltitude(2), 0);
  EXPECT_EQ(p_o->setVisible(true), 0);
  EXPECT_EQ(p_o->setActive(true), 0);
  EXPECT_EQ(p_o->setSolidness(zp::HARD), 0);
  EXPECT_EQ(messages().size(), before);

  // A real change from 2 to 3 needs the scene graph, which fails to take the object out of
  // altitude 2, so the setter returns -1 and keeps 2.
  EXPECT_EQ(p_o->setAltitude(3), -1);
  EXPECT_EQ(p_o->getAltitude(), 2);
  EXPECT_TRUE(logged("SceneGraph::updateAltitude(): remove from old altitude (2) failed!"));
  EXPECT_EQ(p_o->setVisible(false), -1);
  EXPECT_TRUE(p_o->isVisible());
  EXPECT_TRUE(logged("SceneGraph::updateVisible(): unable to remove visible object (Loose)"));
  // The world never held this object, so the test must delete it.
  delete p_o;
}

// An object the world does not hold is owned by whoever made it; filing it on
// a change of activity would hand it to the world as well, which then deletes
// it a second time at shut-down.
TEST_F(UnfiledObjectTest, ChangingTheActivityOfAnObjectTheWorldDoesNotHoldFilesNothing) {
  // Both cases end with an object the started world does not hold, reached by two different
  // routes.
  struct Case {
    const char* name;
    bool made_before_start_up;  // else filed, deactivated and taken out again
    bool new_active;
  };
  const Case cases[] = {
      {"deactivating an object made before the world started", true, false},
      {"reactivating an inactive object taken out of the world", false, true},
  };
  zp::WorldManager& world = zp::WorldManager::getInstance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Probe::destroyed.clear();
    // In the first case the object exists before startUp, so the world never files it.
    Probe* p_o = c.made_before_start_up ? new Probe() : nullptr;
    ASSERT_EQ(world.startUp(), 0);
    if (!c.made_before_start_up) {
      p_o = new Probe();
      // It is deactivated before removal, so that setting it active again is a real change that
      // reaches the scene graph.
      ASSERT_EQ(p_o->setActive(false), 0);
      ASSERT_EQ(world.removeObject(p_o), 0);
    }
    // Precondition for both cases: the world holds no object at all.
    ASSERT_TRUE(world.getAllObjects(true).isEmpty());

    EXPECT_EQ(p_o->setActive(c.new_active), -1);
    // The refused change leaves the old activity, the opposite of what was asked.
    EXPECT_EQ(p_o->isActive(), !c.new_active);
    EXPECT_TRUE(world.getAllObjects(true).isEmpty());
    EXPECT_TRUE(logged("SceneGraph::updateActive(): Error! Object (id " + std::to_string(p_o->getId()) +
                       ") not filed. Activity unchanged."));

    // The id is read before the delete, since the pointer is dangling afterwards.
    const int id = p_o->getId();
    delete p_o;
    world.shutDown();
    // Only the id from the test's own delete appears, so shutDown did not destroy the object a
    // second time.
    EXPECT_EQ(Probe::destroyed, std::vector<int>{id});
  }
}

TEST_F(ObjectTest, InterestIsCappedAtOneHundredLabels) {
  auto* p_o = new Probe();
  // The cap is MAX_OBJ_EVENTS, which the log text and the count below show to be 100.
  for (int i = 0; i < zp::MAX_OBJ_EVENTS; i++) ASSERT_EQ(p_o->registerInterest("label-" + std::to_string(i)), 0);
  EXPECT_EQ(p_o->registerInterest("one-too-many"), -1);
  EXPECT_TRUE(logged("Object::registerInterest(): maximum (100) reached, cannot register for event 'one-too-many'"));
  EXPECT_EQ(p_o->getEventCount(), 100);

  EXPECT_EQ(p_o->unregisterInterest("never-registered"), -1);
  EXPECT_TRUE(logged("Object::unregisterInterest(): event 'never-registered' not previously registered"));
  // Dropping one label takes the count from 100 to 99, which frees the slot that one-more fills.
  EXPECT_EQ(p_o->unregisterInterest("label-0"), 0);
  EXPECT_EQ(p_o->getEventCount(), 99);
  EXPECT_EQ(p_o->registerInterest("one-more"), 0);
}

// Step events come from GameManager, custom labels such as NewOrder from WorldManager, network
// events from NetworkManager, and keyboard and mouse events from InputManager; each onEvent
// returns 1 here because one object is interested.
TEST_F(ObjectTest, InterestsGoToTheManagerThatProducesTheLabel) {
  auto* p_o = new Probe();
  ASSERT_EQ(p_o->registerInterest(zp::STEP_EVENT), 0);
  ASSERT_EQ(p_o->registerInterest("NewOrder"), 0);
  ASSERT_EQ(p_o->registerInterest(zp::NETWORK_EVENT), 0);
  ASSERT_EQ(p_o->registerInterest(zp::KEYBOARD_EVENT), 0);
  ASSERT_EQ(p_o->registerInterest(zp::MSE_EVENT), 0);

  // Step count 7 is checked below in the first received event, to show the event's own data
  // arrives.
  zp::EventStep step(7);
  EXPECT_EQ(zp::GameManager::getInstance().onEvent(&step), 1);
  zp::Event new_order;
  new_order.setType("NewOrder");
  EXPECT_EQ(zp::WorldManager::getInstance().onEvent(&new_order), 1);
  zp::EventNetwork network(zp::NETWORK_DATA);
  EXPECT_EQ(zp::NetworkManager::getInstance().onEvent(&network), 1);
  zp::EventKeyboard keyboard;
  EXPECT_EQ(zp::InputManager::getInstance().onEvent(&keyboard), 1);
  zp::EventMouse mouse;
  EXPECT_EQ(zp::InputManager::getInstance().onEvent(&mouse), 1);
  // Five registrations, five deliveries, stored in the order the managers were called.
  ASSERT_EQ(p_o->received.size(), 5u);
  EXPECT_EQ(p_o->received[0].step_count, 7);
  EXPECT_EQ(p_o->received[1].type, "NewOrder");
  EXPECT_EQ(p_o->received[2].type, zp::NETWORK_EVENT);
  EXPECT_EQ(p_o->received[3].type, zp::KEYBOARD_EVENT);
  EXPECT_EQ(p_o->received[4].type, zp::MSE_EVENT);

  // The world refuses what it delivers by itself, and the object keeps no record.
  EXPECT_EQ(p_o->registerInterest(zp::COLLISION_EVENT), -1);
  EXPECT_TRUE(logged("WorldManager::isValid(): Event zp-collision handled automatically."));
  // The refused collision label is not counted, so the count stays at the five accepted labels.
  EXPECT_EQ(p_o->getEventCount(), 5);
}

TEST_F(ObjectTest, DestructionWithdrawsEveryInterest) {
  auto* p_gone = new Probe();
  auto* p_stays = new Probe();
  ASSERT_EQ(p_gone->registerInterest(zp::STEP_EVENT), 0);
  ASSERT_EQ(p_gone->registerInterest("Alpha"), 0);
  // Registering the same label twice is accepted.
  ASSERT_EQ(p_gone->registerInterest("Alpha"), 0);
  ASSERT_EQ(p_stays->registerInterest("Alpha"), 0);

  zp::WorldManager::getInstance().markForDelete(p_gone);
  zp::WorldManager::getInstance().update();
  ASSERT_EQ(Probe::destroyed.size(), 1u);

  zp::EventStep step(1);
  // No object is interested in step events any more, so delivery reaches 0 objects.
  EXPECT_EQ(zp::GameManager::getInstance().onEvent(&step), 0);
  zp::Event alpha;
  alpha.setType("Alpha");
  // Only p_stays gets Alpha, once, so both of p_gone's Alpha registrations were withdrawn.
  EXPECT_EQ(zp::WorldManager::getInstance().onEvent(&alpha), 1);
  EXPECT_EQ(p_stays->count("Alpha"), 1);
}

TEST_F(ObjectTest, AnUnknownSpriteLeavesBoxAndAnimationAlone) {
  auto* p_o = new Probe();
  zp::Box box_before = p_o->getBox();
  EXPECT_EQ(p_o->setSprite("no-such-sprite"), -1);
  EXPECT_TRUE(logged("Object::setSprite(): Warning! Sprite 'no-such-sprite' not found"));
  EXPECT_EQ(p_o->getBox(), box_before);
  EXPECT_EQ(p_o->getAnimation().getSprite(), nullptr);
  EXPECT_EQ(p_o->getAnimation().getName(), "");
}

TEST_F(ObjectTest, SetAnimationTakesTheSpriteAndOptionallyItsBox) {
  zp::Sprite sprite(1);
  sprite.setWidth(5);
  sprite.setHeight(3);
  sprite.setLabel("five-by-three");
  zp::Animation animation;
  animation.setSprite(&sprite);
  animation.setIndex(0);

  auto* p_keeps_box = new Probe();
  // With false, the animation is taken but the default box stays.
  p_keeps_box->setAnimation(animation, false);
  EXPECT_EQ(p_keeps_box->getAnimation().getSprite(), &sprite);
  EXPECT_EQ(p_keeps_box->getAnimation().getName(), "five-by-three");
  EXPECT_EQ(p_keeps_box->getBox(), zp::Box(zp::Vector(-0.5f, -0.5f), 0.99f, 0.99f));

  auto* p_takes_box = new Probe();
  p_takes_box->setAnimation(animation, true);
  // With true, the 5 by 3 sprite gives a box centred on the object: corner (-2.5, -1.5).
  EXPECT_EQ(p_takes_box->getBox(), zp::Box(zp::Vector(-2.5f, -1.5f), 5, 3));
  // getWorldBox shifts the box by the position, by default (1, 1), to a corner of (-1.5, -0.5);
  // with (10, 10) it is (7.5, 8.5).
  EXPECT_EQ(zp::getWorldBox(p_takes_box), zp::Box(zp::Vector(-1.5f, -0.5f), 5, 3));
  EXPECT_EQ(zp::getWorldBox(p_takes_box, zp::Vector(10, 10)), zp::Box(zp::Vector(7.5f, 8.5f), 5, 3));

  // The animation points at the sprite; take it away before the sprite goes.
  p_keeps_box->setAnimation(zp::Animation(), false);
  p_takes_box->setAnimation(zp::Animation(), false);
}

TEST_F(ObjectTest, VelocityIsSplitIntoSpeedAndDirection) {
  auto* p_o = new Probe();
  p_o->setPosition(zp::Vector(10, 10));
  // Velocity (3, 4) has length 5, so the speed is 5 and the direction is (3/5, 4/5) = (0.6, 0.8).
  p_o->setVelocity(zp::Vector(3, 4));
  EXPECT_FLOAT_EQ(p_o->getSpeed(), 5);
  EXPECT_FLOAT_EQ(p_o->getDirection().getX(), 0.6f);
  EXPECT_FLOAT_EQ(p_o->getDirection().getY(), 0.8f);
  // predictPosition adds one step of velocity: (10 + 3, 10 + 4) = (13, 14).
  EXPECT_FLOAT_EQ(p_o->predictPosition().getX(), 13);
  EXPECT_FLOAT_EQ(p_o->predictPosition().getY(), 14);

  // From (10, 10) towards (10, 5) the offset is (0, -5), normalised to (0, -1), and the speed of 5
  // is kept.
  p_o->setDirectionTo(zp::Vector(10, 5));
  EXPECT_EQ(p_o->getDirection(), zp::Vector(0, -1));
  EXPECT_FLOAT_EQ(p_o->getSpeed(), 5);
}

TEST_F(ObjectTest, AccelerationIsAddedToTheVelocity) {
  auto* p_o = new Probe();
  p_o->setVelocity(zp::Vector(1, 0));
  p_o->setAcceleration(zp::Vector(0, 0.5f));
  // Velocity becomes (1, 0) + (0, 0.5) = (1, 0.5), with length sqrt(1.25), about 1.118, which also
  // divides each part of the direction.
  p_o->applyAcceleration();
  const float root = std::sqrt(1.25f);
  EXPECT_FLOAT_EQ(p_o->getSpeed(), root);
  EXPECT_FLOAT_EQ(p_o->getDirection().getX(), 1 / root);
  EXPECT_FLOAT_EQ(p_o->getDirection().getY(), 0.5f / root);
}

TEST_F(ObjectTest, FollowingAPathSnapsOntoNodesWithinThreeQuartersOfAStep) {
  struct Case {
    const char* name;
    std::vector<float> node_offsets;  // along x from (10, 10)
    float expected_x;
    bool expected_done;
  };
  // At speed 1, a node at most 0.75 away is reached by snapping; a farther one only makes the
  // object turn towards it, and snapping can go on through several near nodes in one call.
  const Case cases[] = {
      {"0.7 away: snaps", {0.7f}, 10.7f, true},
      {"0.75 away: snaps", {0.75f}, 10.75f, true},
      {"0.8 away: turns", {0.8f}, 10, false},
      {"two near nodes: both in one step", {0.5f, 1.0f}, 11, true},
      {"near then far: stops at the far one", {0.5f, 2.0f}, 10.5f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* p_o = new Probe();
    p_o->setPosition(zp::Vector(10, 10));
    zp::Path path;
    for (float dx : c.node_offsets) path.addNode(zp::Vector(10 + dx, 10));
    p_o->setPath(path);
    p_o->setFollowPath(true);
    // Turning path following on already points the direction at the first node, before any
    // velocity is set.
    EXPECT_EQ(p_o->getDirection(), zp::Vector(1, 0));
    // Speed 1 heading away, so that turning towards the node shows.
    p_o->setVelocity(zp::Vector(0, 1));

    p_o->followPath();
    EXPECT_FLOAT_EQ(p_o->getPosition().getX(), c.expected_x);
    EXPECT_EQ(p_o->getPath().isDone(), c.expected_done);
    // Following switches itself off exactly when the last node is reached.
    EXPECT_EQ(p_o->getFollowPath(), !c.expected_done);
    if (c.expected_done) {
      // Once the path is done the direction is cleared to zero.
      EXPECT_EQ(p_o->getDirection(), zp::Vector(0, 0));
    } else {
      EXPECT_EQ(p_o->getDirection(), zp::Vector(1, 0));
    }
    // Each case's probe is handed to the world for deletion, so that probes do not pile up across
    // cases.
    zp::WorldManager::getInstance().markForDelete(p_o);
  }
}

TEST_F(ObjectTest, FollowPathDoesNothingUnlessSet) {
  auto* p_o = new Probe();
  p_o->setPosition(zp::Vector(10, 10));
  p_o->setVelocity(zp::Vector(0, 1));
  zp::Path path;
  path.addNode(zp::Vector(10.5f, 10));
  p_o->setPath(path);
  // The follow flag was never set, so even a node 0.5 away, close enough to snap, leaves position,
  // direction and path index as they were.
  p_o->followPath();
  EXPECT_EQ(p_o->getPosition(), zp::Vector(10, 10));
  EXPECT_EQ(p_o->getDirection(), zp::Vector(0, 1));
  EXPECT_EQ(p_o->getPath().getIndex(), 0);
}
