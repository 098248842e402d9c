// Objects written as attribute text and read back: the selection rules, the
// modified flags, the id counter, and records that are incomplete or hostile.
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <zephel/core/LogManager.h>
#include <zephel/events/EventStep.h>
#include <zephel/graphics/Animation.h>
#include <zephel/graphics/Shape.h>
#include <zephel/resources/ResourceManager.h>
#include <zephel/world/Object.h>
#include <zephel/world/Path.h>
#include <zephel/world/WorldManager.h>
#include "WorldFixture.h"

namespace {

using Lines = std::vector<std::string>;

// Every attribute, in the order modifiedFlags checks them. The index strings in the tests match
// positions here: POSITION is 5, TYPE 6, ANIMATION 7, SPEED 11, DIRECTION 12, SHAPE 14, PATH 15,
// FOLLOW_PATH 16.
const zp::Attribute ALL_ATTRIBUTES[] = {
    zp::ID,        zp::ACTIVE,       zp::VISIBLE,  zp::EVENTS,    zp::BOX,         zp::POSITION,
    zp::TYPE,      zp::ANIMATION,    zp::ALTITUDE, zp::SOLIDNESS, zp::NO_SOFT,     zp::SPEED,
    zp::DIRECTION, zp::ACCELERATION, zp::SHAPE,    zp::PATH,      zp::FOLLOW_PATH, zp::AVOID_COLLISIONS};

// With a sprite loaded, so that animations can be read back.
class ObjectSerializeTest : public zp_test::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    // The apple sprite is loaded from the source tree, so ZP_SOURCE_DIR must be set. Messages from
    // the load are then skipped, so no test sees them.
    ASSERT_EQ(zp::ResourceManager::getInstance().startUp(), 0);
    const char* source_dir = std::getenv("ZP_SOURCE_DIR");
    ASSERT_NE(source_dir, nullptr);
    ASSERT_EQ(zp::ResourceManager::getInstance().loadSprite(std::string(source_dir) + "/assets/sprites/item-apple.txt",
                                                            "apple"),
              0);
    forgetMessages();
  }
  void TearDown() override {
    // The objects go before the sprites they point at.
    zp::WorldManager::getInstance().shutDown();
    zp::ResourceManager::getInstance().shutDown();
    WorldFixture::TearDown();
  }

  // The messages written since the last call of forgetMessages.
  void forgetMessages() { skipped = LogCapture::messages().size(); }
  // Drops the first `skipped` captured lines. The signed cast is for iterator arithmetic.
  Lines messages() const {
    Lines all = LogCapture::messages();
    return Lines(all.begin() + static_cast<long>(skipped), all.end());
  }

  // An object whose flags were all cleared by writing it.
  static zp::Object* writtenObject() {
    auto* p_o = new zp::Object();
    p_o->serialize("ALL");
    return p_o;
  }

  // Returns the numeric value of each attribute still flagged, in ALL_ATTRIBUTES order, so
  // comparisons against expected lists depend on that order.
  static Lines modifiedFlags(const zp::Object* p_o) {
    Lines set;
    for (zp::Attribute a : ALL_ATTRIBUTES)
      if (p_o->isModified(a)) set.push_back(std::to_string(a));
    return set;
  }

  // The number of captured lines to skip, set by forgetMessages.
  std::size_t skipped = 0;
};

TEST_F(ObjectSerializeTest, AllOnANewObjectWritesEveryItemInTableOrderAndClearsEveryFlag) {
  auto* p_o = new zp::Object();
  // Each item is name:value followed by a comma, in table order. A fresh object here has id 1 and
  // position (1, 1), and with no sprite it writes an empty sprite_name.
  EXPECT_EQ(p_o->serialize("ALL"),
            "id:1,is_active:true,is_visible:true,event_count:0,"
            "box-corner-x:-0.5,box-corner-y:-0.5,box-horizontal:0.99,box-vertical:0.99,pos-x:1,pos-y:1,"
            "type:(Undefined),sprite_name:,sprite_index:0,sprite_slowdown_count:0,altitude:2,solidness:0,"
            "no_soft:false,x_direction:0,y_direction:0,speed:0,x_acceleration:0,y_acceleration:0,"
            "shape:-1,size:24,color:7,opacity:255,follow_path:false,path:,path_index:0,avoid_collisions:false,");
  EXPECT_FALSE(p_o->isModified());
  EXPECT_EQ(modifiedFlags(p_o), Lines{});
  // Nothing changed since, so nothing is written.
  EXPECT_EQ(p_o->serialize(""), "");
  EXPECT_EQ(messages(), Lines{});
}

TEST_F(ObjectSerializeTest, ASelectionPicksTheNamesFollowedByACommaAndClearsOnlyTheirFlags) {
  struct Case {
    std::string selection;
    std::string written;
    // A new object starts with every flag set. Each case expects the flags listed here cleared and
    // all the others still set.
    Lines cleared;  // flag indexes
  };
  const Case cases[] = {
      {"POSITION,", "pos-x:1,pos-y:1,", {"5"}},
      // The last name lacks its comma, so it is not found.
      {"TYPE,POSITION", "type:(Undefined),", {"6"}},
      // FOLLOW_PATH, holds PATH,.
      {"FOLLOW_PATH,", "follow_path:false,path:,path_index:0,", {"15", "16"}},
      // Table order, whatever the order of the selection: the direction before the speed.
      {"SPEED,DIRECTION,", "x_direction:0.6,y_direction:0.8,speed:2,", {"11", "12"}},
      {"ANIMATION,SHAPE,",
       "sprite_name:,sprite_index:0,sprite_slowdown_count:0,shape:-1,size:24,color:7,opacity:255,",
       {"7", "14"}},
      {"NO_SUCH_THING,", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selection);
    auto* p_o = new zp::Object();
    // Worked: the length of (1.2, 1.6) is sqrt(1.44 + 2.56) = 2, so the direction written is (0.6,
    // 0.8) and the speed is 2.
    p_o->setVelocity(zp::Vector(1.2f, 1.6f));
    Lines expected_set;
    for (zp::Attribute a : ALL_ATTRIBUTES) {
      bool cleared = false;
      for (const std::string& index : c.cleared) cleared = cleared || index == std::to_string(a);
      if (!cleared) expected_set.push_back(std::to_string(a));
    }
    EXPECT_EQ(p_o->serialize(c.selection), c.written);
    EXPECT_EQ(modifiedFlags(p_o), expected_set);
  }
  // Across all six cases only one warning appears, for the selection whose last name lacks its
  // comma. NO_SUCH_THING, writes nothing and says nothing.
  EXPECT_EQ(messages(), Lines{"Object::serialize(): Warning! Attribute 'TYPE,POSITION' missing trailing ','"});
}

TEST_F(ObjectSerializeTest, ASelectionWithoutItsTrailingCommaWarnsAndWritesNothing) {
  auto* p_o = new zp::Object();
  EXPECT_EQ(p_o->serialize("POSITION"), "");
  // A refused selection clears no flag.
  EXPECT_TRUE(p_o->isModified(zp::POSITION));
  EXPECT_EQ(messages(), Lines{"Object::serialize(): Warning! Attribute 'POSITION' missing trailing ','"});
}

TEST_F(ObjectSerializeTest, AnEmptySelectionWritesWhatChangedSinceTheLastWrite) {
  zp::Object* p_o = writtenObject();
  p_o->setPosition(zp::Vector(5, 6.5f));
  EXPECT_EQ(p_o->serialize(""), "pos-x:5,pos-y:6.5,");
  EXPECT_EQ(p_o->serialize(""), "");

  // Interests are written before the altitude, in table order, whatever order the changes were
  // made in.
  ASSERT_EQ(p_o->registerInterest("Alarm"), 0);
  ASSERT_EQ(p_o->setAltitude(3), 0);
  EXPECT_EQ(p_o->serialize(""), "event_count:1,event_name[0]:Alarm,altitude:3,");

  // The object's flag alone is not enough: the animation writes itself only
  // when it changed since it was last written.
  p_o->setAnimation(p_o->getAnimation(), false);
  EXPECT_TRUE(p_o->isModified(zp::ANIMATION));
  EXPECT_EQ(p_o->serialize(""), "");
  EXPECT_FALSE(p_o->isModified(zp::ANIMATION));
  // Setting a sprite changes the animation, so this time the ANIMATION selection writes it.
  ASSERT_EQ(p_o->setSprite("apple"), 0);
  p_o->setAnimation(p_o->getAnimation(), false);
  EXPECT_EQ(p_o->serialize("ANIMATION,"), "sprite_name:apple,sprite_index:0,sprite_slowdown_count:0,");
}

TEST_F(ObjectSerializeTest, IsModifiedReportsEachFlagUpToTheFirstSet) {
  zp::Object* p_o = writtenObject();
  EXPECT_FALSE(p_o->isModified());
  // SOLIDNESS is attribute 9. With the trace level raised after the change, isModified logs 0 to 8
  // as false and stops at 9, the first set flag.
  ASSERT_EQ(p_o->setSolidness(zp::SOFT), 0);
  zp::LogManager::getInstance().setLogLevel(20);
  EXPECT_TRUE(p_o->isModified());
  Lines expected;
  for (int i = 0; i < 9; i++) expected.push_back("Object::isModified(): " + std::to_string(i) + " is false");
  expected.push_back("Object::isModified(): 9 is true");
  EXPECT_EQ(messages(), expected);
}

TEST_F(ObjectSerializeTest, ReadingAnIdRaisesTheIdCounterButNeverLowersIt) {
  auto* p_first = new zp::Object();
  EXPECT_EQ(p_first->deserialize("id:50,"), 0);
  EXPECT_EQ(p_first->getId(), 50);
  EXPECT_TRUE(p_first->isModified(zp::ID));
  // The id read raises the counter, so the next new object gets 51.
  EXPECT_EQ((new zp::Object())->getId(), 51);

  auto* p_low = new zp::Object();
  p_low->deserialize("id:-7,");
  EXPECT_EQ(p_low->getId(), -7);
  // Worked: p_low was built as 52, and reading -7 does not lower the counter, so the next object
  // is 53.
  EXPECT_EQ((new zp::Object())->getId(), 53);
}

TEST_F(ObjectSerializeTest, IdsAtTheLimitsOfIntNeitherOverflowNorWrap) {
  auto* p_o = new zp::Object();
  // The next id after 2147483646 is INT_MAX, with no warning yet.
  p_o->deserialize("id:2147483646,");
  EXPECT_EQ((new zp::Object())->getId(), INT_MAX);
  EXPECT_EQ(messages(), Lines{});
  // The counter has run out: what is left is given again, and said so.
  EXPECT_EQ((new zp::Object())->getId(), INT_MAX);
  EXPECT_EQ(messages(), Lines{"Object::Object(): Warning! No object ids left; id 2147483647 given again."});

  // Beyond int the value is held at its limits.
  p_o->deserialize("id:99999999999,");
  EXPECT_EQ(p_o->getId(), INT_MAX);
  p_o->deserialize("id:-99999999999,");
  EXPECT_EQ(p_o->getId(), INT_MIN);
}

// Two of the four box items and only pos-x of the position are given. Both halves are logged at
// trace level 20 and then dropped, leaving box and position as they were.
TEST_F(ObjectSerializeTest, AnIncompleteBoxOrPositionIsReportedAndKept) {
  auto* p_o = new zp::Object();
  const zp::Box box = p_o->getBox();
  zp::LogManager::getInstance().setLogLevel(20);
  p_o->deserialize("box-corner-x:3,box-corner-y:4,pos-x:7,");
  EXPECT_EQ(p_o->getBox(), box);
  EXPECT_EQ(p_o->getPosition(), zp::Vector(1, 1));
  const Lines written = messages();
  auto has = [&](const std::string& line) {
    for (const std::string& m : written)
      if (m == line) return true;
    return false;
  };
  EXPECT_TRUE(has("Object::deserialize(): box-corner-x is 3"));
  EXPECT_TRUE(has("Object::deserialize(): box not complete, so ignoring."));
  EXPECT_TRUE(has("Object::deserialize(): pos-x is 7.00"));
  EXPECT_TRUE(has("Object::deserialize(): position not complete, so ignoring."));

  // A whole box is read as whole numbers.
  p_o->deserialize("box-corner-x:-2,box-corner-y:-1.7,box-horizontal:4.99,box-vertical:3,pos-x:2.5,pos-y:-4,");
  // Box values are cut toward zero: -1.7 becomes -1 and 4.99 becomes 4. The position keeps its
  // fractions.
  EXPECT_EQ(p_o->getBox(), zp::Box(zp::Vector(-2, -1), 4, 3));
  EXPECT_EQ(p_o->getPosition(), zp::Vector(2.5f, -4));
}

TEST_F(ObjectSerializeTest, TheYDirectionSetsTheVelocityAndAFollowingSpeedOverridesIt) {
  zp::Object* p_o = writtenObject();
  // A speed with a zero direction stays 5 and moves nothing.
  p_o->deserialize("speed:5,");
  EXPECT_EQ(p_o->getSpeed(), 5);
  EXPECT_EQ(p_o->getDirection(), zp::Vector(0, 0));

  // A lone y_direction sets the velocity to (0, 1), so the speed becomes its length, 1, and
  // DIRECTION is marked.
  p_o->deserialize("y_direction:1,");
  EXPECT_EQ(p_o->getSpeed(), 1);
  EXPECT_EQ(p_o->getDirection(), zp::Vector(0, 1));
  EXPECT_TRUE(p_o->isModified(zp::DIRECTION));

  // Worked: the direction (3, 4) has length 5, so it becomes (0.6, 0.8), and the speed item after
  // it sets 2.
  p_o->deserialize("x_direction:3,y_direction:4,speed:2,");
  EXPECT_FLOAT_EQ(p_o->getDirection().getX(), 0.6f);
  EXPECT_FLOAT_EQ(p_o->getDirection().getY(), 0.8f);
  EXPECT_EQ(p_o->getSpeed(), 2);

  // Alone, the x is taken as it stands and marks nothing.
  p_o->serialize("ALL");
  p_o->deserialize("x_direction:3,");
  EXPECT_EQ(p_o->getDirection().getX(), 3);
  EXPECT_FALSE(p_o->isModified());
}

TEST_F(ObjectSerializeTest, TheEventCountReplacesEveryInterest) {
  auto* p_o = new zp::Object();
  ASSERT_EQ(p_o->registerInterest("Alarm"), 0);
  ASSERT_EQ(p_o->registerInterest("Bell"), 0);
  // The count clears both earlier interests before the listed names are registered.
  p_o->deserialize("event_count:1,event_name[0]:zp-step,");
  EXPECT_EQ(p_o->getEventCount(), 1);
  EXPECT_EQ(p_o->serialize("EVENTS,"), "event_count:1,event_name[0]:zp-step,");
  // The world no longer has it down for its old labels.
  zp::Event alarm;
  alarm.setType("Alarm");
  // The world's onEvent returns 0 for an Alarm now.
  EXPECT_EQ(zp::WorldManager::getInstance().onEvent(&alarm), 0);

  // Missing names are skipped; a negative count only clears.
  p_o->deserialize("event_count:3,event_name[0]:Alarm,event_name[2]:Bell,");
  // With count 3, name 1 is absent and skipped, so only two interests are kept and renumbered 0
  // and 1.
  EXPECT_EQ(p_o->serialize("EVENTS,"), "event_count:2,event_name[0]:Alarm,event_name[1]:Bell,");
  p_o->deserialize("event_count:-4,event_name[0]:Alarm,");
  // A negative count clears every interest and reads no names, not even event_name[0].
  EXPECT_EQ(p_o->getEventCount(), 0);
  EXPECT_EQ(messages(), Lines{});
}

TEST_F(ObjectSerializeTest, AHugeEventCountLooksForNoMoreNamesThanAnObjectCanHold) {
  auto* p_o = new zp::Object();
  // The count is held at 100, so only names 0 to 99 are looked for. Gong, at index 100, is never
  // read, and one warning says so.
  p_o->deserialize("event_count:2000000000,event_name[0]:Alarm,event_name[99]:Bell,event_name[100]:Gong,");
  EXPECT_EQ(p_o->serialize("EVENTS,"), "event_count:2,event_name[0]:Alarm,event_name[1]:Bell,");
  EXPECT_EQ(messages(),
            Lines{"Object::deserialize(): Warning! event_count 2000000000 above maximum (100); only 100 read."});
}

// Each record must leave the object's full written text unchanged. deserialize still returns 0,
// and only the listed messages appear.
TEST_F(ObjectSerializeTest, RefusedValuesAreReportedByTheirSettersAndLeaveTheObjectAlone) {
  struct Case {
    std::string record;
    Lines logged;
  };
  const Case cases[] = {
      {"altitude:5,", {"Object::setAltitude(): Altitude 5 not in range [0,4].  Ignored."}},
      {"altitude:-99999999999,", {"Object::setAltitude(): Altitude -2147483648 not in range [0,4].  Ignored."}},
      {"solidness:3,", {"Object::setSolidness(): Solidness 3 not one of HARD, SOFT or SPECTRAL."}},
      {"pos-x:nan,pos-y:2,", {"Object::deserialize(): Warning! pos-x is not a finite number. Ignored."}},
      {"pos-x:1,pos-y:1e999,", {"Object::deserialize(): Warning! pos-y is not a finite number. Ignored."}},
      {"speed:inf,", {"Object::deserialize(): Warning! speed is not a finite number. Ignored."}},
      {"x_direction:nan,y_direction:-inf,",
       {"Object::deserialize(): Warning! x_direction is not a finite number. Ignored.",
        "Object::deserialize(): Warning! y_direction is not a finite number. Ignored."}},
      {"x_acceleration:nan,", {"Object::deserialize(): Warning! x_acceleration is not a finite number. Ignored."}},
      {"shape:0,size:nan,color:1,opacity:9,",
       {"Object::deserialize(): Warning! size is not a finite number. Ignored."}},
      {"shape:0,size:3,color:1,opacity:256,",
       {"Object::deserialize(): Warning! opacity 256 not in range [0,255]. Ignored."}},
      // Three of the four shape items change nothing.
      {"shape:0,size:3,color:1,", {}},
      {"", {}},
      {",,,:::,", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    auto* p_o = new zp::Object();
    // The first write clears the animation's mark; the second is the reference.
    p_o->serialize("ALL");
    const std::string before = p_o->serialize("ALL");
    forgetMessages();
    EXPECT_EQ(p_o->deserialize(c.record), 0);
    EXPECT_EQ(messages(), c.logged);
    EXPECT_EQ(p_o->serialize("ALL"), before);
  }
}

// As the test shows, shape 2 reads as SHAPE_TRIANGLE and colour 1 as RED.
TEST_F(ObjectSerializeTest, TheShapeChangesOnlyWithAllFourItems) {
  zp::Object* p_o = writtenObject();
  p_o->deserialize("shape:2,size:12.5,color:1,opacity:128,");
  zp::Shape shape = p_o->getShape();
  EXPECT_EQ(shape.getType(), zp::SHAPE_TRIANGLE);
  EXPECT_EQ(shape.getSize(), 12.5f);
  EXPECT_EQ(shape.getColor(), zp::RED);
  EXPECT_EQ(shape.getOpacity(), 128);
  EXPECT_TRUE(p_o->isModified(zp::SHAPE));

  // An unknown type is refused by the shape; the other three still apply.
  p_o->deserialize("shape:7,size:3,color:4,opacity:255,");
  shape = p_o->getShape();
  EXPECT_EQ(shape.getType(), zp::SHAPE_TRIANGLE);
  EXPECT_EQ(shape.getSize(), 3.0f);
  EXPECT_EQ(shape.getColor(), zp::BLUE);
  EXPECT_EQ(messages(), Lines{"Shape::setType(): Unknown shape type 7. Ignoring."});
}

TEST_F(ObjectSerializeTest, APathComesBackWithEveryNodeButStartsAgainAtItsFirst) {
  zp::Path path;
  path.addNode(zp::Vector(1.5f, -2));
  path.addNode(zp::Vector(-0.25f, 10));
  path.addNode(zp::Vector(300, -4.125f));
  ASSERT_EQ(path.setIndex(1), 0);
  auto* p_sender = new zp::Object();
  p_sender->setPath(path);
  const std::string record = p_sender->serialize("PATH,");
  // Each node is written as "x y|". The path index 1 is written too, but the reader does not apply
  // it.
  EXPECT_EQ(record, "path:1.5 -2|-0.25 10|300 -4.125|,path_index:1,");

  auto* p_receiver = new zp::Object();
  p_receiver->serialize("ALL");
  p_receiver->deserialize(record);
  ASSERT_EQ(p_receiver->getPath().getNodeCount(), 3);
  for (int i = 0; i < 3; i++) EXPECT_EQ(p_receiver->getPath().getNode(i), path.getNode(i)) << i;
  // The receiver's index starts again at 0.
  EXPECT_EQ(p_receiver->getPath().getIndex(), 0);
  EXPECT_TRUE(p_receiver->isModified(zp::PATH));
  EXPECT_EQ(messages(), Lines{});
}

TEST_F(ObjectSerializeTest, ALongPathComesBackWhole) {
  zp::Path path;
  // 5000 nodes with negative y values, all of which must survive one round trip.
  for (int i = 0; i < 5000; i++) path.addNode(zp::Vector(static_cast<float>(i % 80), static_cast<float>(-i)));
  auto* p_sender = new zp::Object();
  p_sender->setPath(path);
  auto* p_receiver = new zp::Object();
  p_receiver->deserialize(p_sender->serialize("PATH,"));
  EXPECT_EQ(p_receiver->getPath(), path);
}

TEST_F(ObjectSerializeTest, MalformedPathTextKeepsTheNodesBeforeTheFault) {
  struct Case {
    std::string record;
    std::vector<zp::Vector> nodes;
    Lines logged;
  };
  // Each object starts with the single node (9, 9). A bad node stops reading and keeps the nodes
  // before it, and a path item with no good node still replaces the old path. Only the empty first
  // item in the last case leaves (9, 9) in place.
  const Case cases[] = {
      {"path:1 2|3|5 6|,", {{1, 2}}, {"Object::deserialize(): malformed node 3|5 6|.", "\tNot added."}},
      {"path:1 2|3 4,", {{1, 2}}, {"Object::deserialize(): malformed node 3 4.", "\tNot added."}},
      {"path:no bars at all,", {}, {"Object::deserialize(): malformed node no bars at all.", "\tNot added."}},
      {"path:|1 2|,", {}, {"Object::deserialize(): malformed node |1 2|.", "\tNot added."}},
      {"path:1 2|nan 4|,", {{1, 2}}, {"Object::deserialize(): malformed node nan 4|.", "\tNot added."}},
      // White space is not significant, apart from separating x from y.
      {"path:  1 \t 2 |3\n\n4|  ,", {{1, 2}, {3, 4}}, {}},
      {"pa th : 7 8| ,", {{7, 8}}, {}},
      // A colon ends the value, as for any item.
      {"path:1 2|3:4|,", {{1, 2}}, {"Object::deserialize(): malformed node 3.", "\tNot added."}},
      // The first path item counts, even an empty one, which means no path.
      {"path:5 5|,x,path:6 6|,", {{5, 5}}, {}},
      {"path:,path:5 5|,", {{9, 9}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    auto* p_o = new zp::Object();
    zp::Path old_path;
    old_path.addNode(zp::Vector(9, 9));
    p_o->setPath(old_path);
    forgetMessages();
    p_o->deserialize(c.record);
    const zp::Path read = p_o->getPath();
    // Asserted first, so the node loop below never reads past the path's end.
    ASSERT_EQ(read.getNodeCount(), static_cast<int>(c.nodes.size()));
    for (std::size_t i = 0; i < c.nodes.size(); i++) EXPECT_EQ(read.getNode(static_cast<int>(i)), c.nodes[i]);
    EXPECT_EQ(messages(), c.logged);
  }
}

TEST_F(ObjectSerializeTest, AMegabyteRecordIsReadWhole) {
  std::string record;
  // 100000 unknown items of at least 15 bytes each push the record past 1 MB. The real items come
  // last, so a reader that stopped early would miss them.
  for (int i = 0; i < 100000; i++) record += "junk" + std::to_string(i) + ": noise ,";
  record += "id:77,pos-x:3,pos-y:4,path:1 1|2 2|,";
  ASSERT_GT(record.size(), 1000000u);
  auto* p_o = new zp::Object();
  EXPECT_EQ(p_o->deserialize(record), 0);
  EXPECT_EQ(p_o->getId(), 77);
  EXPECT_EQ(p_o->getPosition(), zp::Vector(3, 4));
  EXPECT_EQ(p_o->getPath().getNodeCount(), 2);
}

// Every attribute away from its default, written with "ALL" and read into a
// fresh object. Box values are whole numbers here, as only those come back.
TEST_F(ObjectSerializeTest, ARoundTripKeepsEveryAttribute) {
  auto* p_sender = new zp::Object();
  ASSERT_EQ(p_sender->setSprite("apple"), 0);
  zp::Animation animation = p_sender->getAnimation();
  animation.setIndex(2);
  animation.setSlowdownCount(1);
  p_sender->setAnimation(animation, false);
  p_sender->setType("Saucer");
  ASSERT_EQ(p_sender->registerInterest(zp::STEP_EVENT), 0);
  ASSERT_EQ(p_sender->registerInterest("Alarm"), 0);
  p_sender->setBox(zp::Box(zp::Vector(-2, -1), 4, 3));
  p_sender->setPosition(zp::Vector(10.5f, -20.25f));
  ASSERT_EQ(p_sender->setAltitude(0), 0);
  ASSERT_EQ(p_sender->setSolidness(zp::SOFT), 0);
  p_sender->setNoSoft(true);
  p_sender->setAcceleration(zp::Vector(-0.125f, 0.5f));
  zp::Shape shape;
  shape.setType(zp::SHAPE_SQUARE);
  shape.setSize(17.5f);
  shape.setColor(zp::CYAN);
  shape.setOpacity(99);
  p_sender->setShape(shape);
  zp::Path path;
  path.addNode(zp::Vector(13.5f, -16.25f));
  path.addNode(zp::Vector(-3, 0.75f));
  p_sender->setPath(path);
  // The reader points the object at the first node when it reads follow_path,
  // so the direction is that of the first node: (0.6, 0.8).
  p_sender->setFollowPath(true);
  // Worked: (1.5, 2) has length 2.5, so the sender's direction is (0.6, 0.8) and its speed is 2.5,
  // which the receiver must match.
  p_sender->setVelocity(zp::Vector(1.5f, 2));
  p_sender->setAvoidCollisions(true);
  ASSERT_EQ(p_sender->setVisible(false), 0);
  // Made inactive last, after every other attribute was set.
  ASSERT_EQ(p_sender->setActive(false), 0);

  const std::string record = p_sender->serialize("ALL");
  auto* p_receiver = new zp::Object();
  EXPECT_EQ(p_receiver->deserialize(record), 0);
  // The activity is read before the type, and the scene graph files inactive
  // objects under no type; the type is taken all the same.
  EXPECT_EQ(messages(), Lines{"SceneGraph::updateType(): Error! Unable to remove Object (1) type (Undefined)"});

  // The receiver takes the sender's id from the record.
  EXPECT_EQ(p_receiver->getId(), p_sender->getId());
  EXPECT_EQ(p_receiver->isActive(), false);
  EXPECT_EQ(p_receiver->isVisible(), false);
  EXPECT_EQ(p_receiver->getEventCount(), 2);
  EXPECT_EQ(p_receiver->getBox(), p_sender->getBox());
  EXPECT_EQ(p_receiver->getPosition(), p_sender->getPosition());
  EXPECT_EQ(p_receiver->getType(), "Saucer");
  const zp::Animation read = p_receiver->getAnimation();
  EXPECT_EQ(read.getSprite(), zp::ResourceManager::getInstance().getSprite("apple"));
  EXPECT_EQ(read.getName(), "apple");
  EXPECT_EQ(read.getIndex(), 2);
  EXPECT_EQ(read.getSlowdownCount(), 1);
  EXPECT_EQ(p_receiver->getAltitude(), 0);
  EXPECT_EQ(p_receiver->getSolidness(), zp::SOFT);
  EXPECT_TRUE(p_receiver->getNoSoft());
  EXPECT_FLOAT_EQ(p_receiver->getDirection().getX(), p_sender->getDirection().getX());
  EXPECT_FLOAT_EQ(p_receiver->getDirection().getY(), p_sender->getDirection().getY());
  EXPECT_EQ(p_receiver->getSpeed(), p_sender->getSpeed());
  EXPECT_EQ(p_receiver->getAcceleration(), p_sender->getAcceleration());
  EXPECT_EQ(p_receiver->getShape().getType(), zp::SHAPE_SQUARE);
  EXPECT_EQ(p_receiver->getShape().getSize(), 17.5f);
  EXPECT_EQ(p_receiver->getShape().getColor(), zp::CYAN);
  EXPECT_EQ(p_receiver->getShape().getOpacity(), 99);
  EXPECT_EQ(p_receiver->getPath(), path);
  EXPECT_TRUE(p_receiver->getFollowPath());
  EXPECT_TRUE(p_receiver->getAvoidCollisions());
  // Written again, the receiver says what the sender said.
  EXPECT_EQ(p_receiver->serialize("ALL"), record);
}

// The type and the event names are text: any UTF-8 comes back, and a value
// that is not UTF-8 is reported with its first bad byte and left out.
TEST_F(ObjectSerializeTest, TypesAndEventNamesComeBackAsAnyUtf8AndAreRefusedOtherwise) {
  auto* p_sender = new zp::Object();
  p_sender->setType("Жук 漢字");
  ASSERT_EQ(p_sender->registerInterest("Größe, bitte: ░"), 0);
  const std::string record = p_sender->serialize("TYPE,EVENTS,");
  // Comma, space and colon are written as %2C, %20 and %3A, so they cannot end an item or a value.
  // Other UTF-8 bytes are written as they are, and events still come before the type.
  EXPECT_EQ(record, "event_count:1,event_name[0]:Größe%2C%20bitte%3A%20░,type:Жук%20漢字,");
  auto* p_receiver = new zp::Object();
  p_receiver->deserialize(record);
  EXPECT_EQ(p_receiver->getType(), "Жук 漢字");
  EXPECT_EQ(p_receiver->serialize("TYPE,EVENTS,"), record);
  EXPECT_EQ(messages(), Lines{});

  // Both values end mid-sequence. Bytes count from 0: Ж takes bytes 0 and 1, so the type fails at
  // 2.
  p_receiver->deserialize("type:Ж\xd0,event_count:2,event_name[0]:ok,event_name[1]:b\xe2\x82,");
  EXPECT_EQ(p_receiver->getType(), "Жук 漢字");
  EXPECT_EQ(p_receiver->serialize("EVENTS,"), "event_count:1,event_name[0]:ok,");
  // The warnings follow table order, events before the type, not the order of the record. The bad
  // name is dropped, the good one kept, and the old type stays.
  EXPECT_EQ(messages(), (Lines{"Object::deserialize(): Warning! event_name[1] is not UTF-8 at byte 1. Ignored.",
                               "Object::deserialize(): Warning! type is not UTF-8 at byte 2. Ignored."}));
}

}  // namespace
