// View objects without a window: construction, the nine standard places with
// and without a border, direct positions, and "zp-view" events.
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <zephel/core/Config.h>
#include <zephel/events/Event.h>
#include <zephel/events/EventView.h>
#include <zephel/graphics/DisplayManager.h>
#include <zephel/graphics/ViewObject.h>
#include "graphics/HeadlessDisplay.h"
#include <zephel/world/WorldManager.h>
#include "WorldFixture.h"

namespace {

class ViewObjectTest : public zp_test::WorldFixture {};

const zp::ViewAttribute ALL_VIEW_ATTRIBUTES[] = {zp::VIEW_STRING, zp::VALUE,    zp::BORDER,
                                                 zp::COLOR,       zp::LOCATION, zp::DRAW_VALUE};

TEST_F(ViewObjectTest, ANewViewObjectStandsAtTopCentreWithEveryFlagSet) {
  auto* p_v = new zp::ViewObject();
  EXPECT_EQ(p_v->getPosition(), zp::Vector(40, 1));
  EXPECT_EQ(p_v->getLocation(), zp::TOP_CENTER);
  EXPECT_EQ(p_v->getType(), "ViewObject");
  EXPECT_EQ(p_v->getSolidness(), zp::SPECTRAL);
  EXPECT_EQ(p_v->getAltitude(), zp::MAX_ALTITUDE);
  EXPECT_EQ(p_v->getViewString(), "");
  EXPECT_EQ(p_v->getValue(), 0);
  EXPECT_TRUE(p_v->getBorder());
  EXPECT_TRUE(p_v->getDrawValue());
  EXPECT_EQ(p_v->getColor(), zp::WHITE);
  for (zp::ViewAttribute a : ALL_VIEW_ATTRIBUTES) EXPECT_TRUE(p_v->isModified(a)) << a;
  EXPECT_TRUE(p_v->isModified());
  EXPECT_TRUE(p_v->isModified(zp::POSITION));  // the object's own flags are still there
  EXPECT_EQ(p_v->getEventCount(), 1);
  EXPECT_TRUE(messages().empty());
}

TEST_F(ViewObjectTest, TheNineStandardPlacesWithAndWithoutBorder) {
  struct Case {
    int location;
    float x;
    float y_border;
    float y_plain;
  };
  // An 80 x 24 view: columns at a sixth, half and five sixths of 80.
  const float left = 80.0f / 6;
  const float right = 80.0f * 5 / 6;
  const Case cases[] = {
      {zp::TOP_LEFT, left, 1, 0},      {zp::TOP_CENTER, 40, 1, 0},      {zp::TOP_RIGHT, right, 1, 0},
      {zp::CENTER_LEFT, left, 12, 11}, {zp::CENTER_CENTER, 40, 12, 11}, {zp::CENTER_RIGHT, right, 12, 11},
      {zp::BOTTOM_LEFT, left, 22, 23}, {zp::BOTTOM_CENTER, 40, 22, 23}, {zp::BOTTOM_RIGHT, right, 22, 23},
  };
  auto* p_v = new zp::ViewObject();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    p_v->setBorder(true);
    p_v->setLocation(c.location);
    EXPECT_EQ(p_v->getLocation(), c.location);
    EXPECT_FLOAT_EQ(p_v->getPosition().getX(), c.x);
    EXPECT_FLOAT_EQ(p_v->getPosition().getY(), c.y_border);
    // Dropping the border re-applies the place one row further out.
    p_v->setBorder(false);
    EXPECT_EQ(p_v->getLocation(), c.location);
    EXPECT_FLOAT_EQ(p_v->getPosition().getX(), c.x);
    EXPECT_FLOAT_EQ(p_v->getPosition().getY(), c.y_plain);
  }
  EXPECT_TRUE(messages().empty());
}

TEST_F(ViewObjectTest, PlacesFollowTheViewSize) {
  zp::WorldManager::getInstance().setView(zp::Box(zp::Vector(7, 3), 90, 30));
  auto* p_v = new zp::ViewObject();
  EXPECT_EQ(p_v->getPosition(), zp::Vector(45, 1));
  p_v->setLocation(zp::BOTTOM_RIGHT);
  EXPECT_EQ(p_v->getPosition(), zp::Vector(75, 28));
  p_v->setLocation(zp::CENTER_LEFT);
  EXPECT_EQ(p_v->getPosition(), zp::Vector(15, 15));
}

TEST_F(ViewObjectTest, AnOutOfRangeLocationIsIgnoredWithAWarning) {
  auto* p_v = new zp::ViewObject();
  p_v->setLocation(zp::CENTER_RIGHT);
  const zp::Vector before = p_v->getPosition();
  for (int bad : {9, -1, INT_MIN}) {
    p_v->setLocation(bad);
    EXPECT_EQ(p_v->getLocation(), zp::CENTER_RIGHT);
    EXPECT_EQ(p_v->getPosition(), before);
  }
  EXPECT_EQ(messages(), (std::vector<std::string>{
                            "ViewObject::setLocation(): Warning! Location out of range (9). Ignored.",
                            "ViewObject::setLocation(): Warning! Location out of range (-1). Ignored.",
                            "ViewObject::setLocation(): Warning! Location out of range (-2147483648). Ignored."}));
}

TEST_F(ViewObjectTest, ADirectPositionForgetsTheStandardPlace) {
  auto* p_v = new zp::ViewObject();
  p_v->setLocation(zp::BOTTOM_LEFT);
  const zp::Vector place = p_v->getPosition();
  // The same point changes nothing.
  EXPECT_EQ(p_v->setPosition(place), 0);
  EXPECT_EQ(p_v->getLocation(), zp::BOTTOM_LEFT);

  EXPECT_EQ(p_v->setPosition(zp::Vector(3, 4)), 0);
  EXPECT_EQ(p_v->getLocation(), -1);
  EXPECT_EQ(p_v->getPosition(), zp::Vector(3, 4));
  EXPECT_TRUE(p_v->isModified(zp::LOCATION));
  // Without a standard place, the border no longer moves it.
  p_v->setBorder(false);
  EXPECT_EQ(p_v->getPosition(), zp::Vector(3, 4));
  EXPECT_EQ(p_v->getLocation(), -1);
}

TEST_F(ViewObjectTest, ViewEventsAddToOrReplaceTheValueOfTheTaggedObject) {
  struct Case {
    std::string tag;
    int start;
    int value;
    bool delta;
    int handled;
    int after;
  };
  const Case cases[] = {
      {"Score", 5, 3, true, 1, 8},
      {"Score", 5, 3, false, 1, 3},
      {"Score", 5, 0, true, 1, 5},
      {"Score", 5, -7, true, 1, -2},
      {"Score", 5, 5, false, 1, 5},
      {"score", 5, 3, true, 0, 5},  // tags compare exactly
      {"Time", 5, 3, false, 0, 5},
      {"Score", INT_MAX - 1, 5, true, 1, INT_MAX},  // held at the limit, not wrapped
      {"Score", INT_MIN + 1, -5, true, 1, INT_MIN},
  };
  auto* p_v = new zp::ViewObject();
  p_v->setViewString("Score");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag + " " + std::to_string(c.value) + (c.delta ? " delta" : " set"));
    p_v->setValue(c.start);
    zp::EventView event(c.tag, c.value, c.delta);
    EXPECT_EQ(p_v->eventHandler(&event), c.handled);
    EXPECT_EQ(p_v->getValue(), c.after);
  }
  EXPECT_TRUE(messages().empty());
}

TEST_F(ViewObjectTest, ViewEventsReachViewObjectsThroughTheWorld) {
  auto* p_score = new zp::ViewObject();
  p_score->setViewString("Score");
  auto* p_time = new zp::ViewObject();
  p_time->setViewString("Time");
  zp::WorldManager& world = zp::WorldManager::getInstance();

  zp::EventView event("Score", 4, true);
  EXPECT_EQ(world.onEvent(&event), 2);  // both hear it; only the tagged one takes it
  EXPECT_EQ(p_score->getValue(), 4);
  EXPECT_EQ(p_time->getValue(), 0);

  ASSERT_EQ(p_score->setActive(false), 0);
  EXPECT_EQ(world.onEvent(&event), 1);
  EXPECT_EQ(p_score->getValue(), 4);
}

TEST_F(ViewObjectTest, OtherEventsGoToTheObjectAndAnImpostorIsRefused) {
  auto* p_v = new zp::ViewObject();
  zp::Event step;
  step.setType("zp-step");
  EXPECT_EQ(p_v->eventHandler(&step), 0);
  // A plain event that only carries the label is no view event.
  zp::Event impostor;
  impostor.setType(zp::VIEW_EVENT);
  EXPECT_EQ(p_v->eventHandler(&impostor), 0);
  EXPECT_EQ(p_v->getValue(), 0);
  EXPECT_EQ(messages(),
            std::vector<std::string>{"ViewObject::eventHandler(): Error! Dynamic cast to EventView failed."});
}

// A view object whose value each peer works out for itself, so its value
// never counts as changed.
class PeerCountedValue : public zp::ViewObject {
 public:
  using zp::ViewObject::isModified;
  bool isModified(zp::ViewAttribute attribute) const override {
    return attribute != zp::VALUE && zp::ViewObject::isModified(attribute);
  }
};

TEST_F(ViewObjectTest, ASubclassDecidesWhichOfItsViewAttributesCountAsChanged) {
  auto* p_peer = new PeerCountedValue();
  zp::ViewObject& view_object = *p_peer;
  ASSERT_NE(view_object.serialize("ALL"), "");
  p_peer->setValue(5);
  EXPECT_FALSE(view_object.isModified(zp::VALUE));
  EXPECT_FALSE(view_object.isModified());
  EXPECT_EQ(view_object.serialize(""), "");

  // The attributes it leaves to the base are still written when they change.
  p_peer->setColor(zp::RED);
  EXPECT_TRUE(view_object.isModified(zp::COLOR));
  EXPECT_EQ(view_object.serialize(""), "view_color:1,");
}

TEST_F(ViewObjectTest, AskingForAnUnknownViewAttributeIsAnError) {
  auto* p_v = new zp::ViewObject();
  EXPECT_FALSE(p_v->isModified(static_cast<zp::ViewAttribute>(6)));
  EXPECT_EQ(messages(), std::vector<std::string>{"ViewObject::isModified(): Error! Attribute 6 not in range [0,5]."});
}

// Without a started display every drawing call fails; the failures are summed:
// the text alone, or the text, two rows of dashes and two bars.
TEST_F(ViewObjectTest, DrawingWithoutADisplaySumsTheFailures) {
  auto* p_v = new zp::ViewObject();
  EXPECT_EQ(p_v->draw(), -5);
  p_v->setBorder(false);
  EXPECT_EQ(p_v->draw(), -1);
  EXPECT_EQ(countLogged("DisplayManager not started!"), 6);
}

// A UTF-8 view string is drawn a code point a cell, a wide one taking two,
// and the border fits the cells, not the bytes.
TEST_F(ViewObjectTest, AUtf8StringIsDrawnByCodePointsInsideABorderOfItsWidth) {
  zp::Config::getInstance().loadConfig("headless:true,");
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  ASSERT_EQ(display.startUp(), 0);
  auto* p_headless = dynamic_cast<zp::HeadlessDisplay*>(display.getBackend());
  ASSERT_NE(p_headless, nullptr);
  auto* p_v = new zp::ViewObject();
  p_v->setViewString("Жук 漢字");
  p_v->setValue(7);
  p_v->draw();
  display.presentFrame();
  // " Жук 漢字 7 " takes 12 cells centred on column 40: 34 to 45.
  const std::u32string text = {U' ', U'Ж', U'у', U'к', U' ', U'漢', 0, U'字', 0, U' ', U'7', U' '};
  std::u32string drawn;
  std::u32string above;
  std::u32string below;
  for (int x = 33; x <= 46; x++) {
    drawn += p_headless->getCell(x, 1).ch;
    above += p_headless->getCell(x, 0).ch;
    below += p_headless->getCell(x, 2).ch;
  }
  EXPECT_EQ(drawn, U'|' + text + U'|');
  const std::u32string dashes = std::u32string(1, 0) + std::u32string(12, U'-') + std::u32string(1, 0);
  EXPECT_EQ(above, dashes);
  EXPECT_EQ(below, dashes);
  display.shutDown();
  zp::Config::getInstance().reset();
}

}  // namespace
