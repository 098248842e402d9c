// View objects written as attribute text after their object items, and read
// back through their own setters.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <zephel/core/LogManager.h>
#include <zephel/graphics/ViewObject.h>
#include "WorldFixture.h"

namespace {

using Lines = std::vector<std::string>;

class ViewObjectSerializeTest : public zp_test::WorldFixture {
 protected:
  // A view object whose flags were all cleared by writing it.
  static zp::ViewObject* writtenViewObject() {
    auto* p_v = new zp::ViewObject();
    p_v->serialize("ALL");
    return p_v;
  }
};

const zp::ViewAttribute ALL_VIEW_ATTRIBUTES[] = {zp::VIEW_STRING, zp::VALUE,    zp::BORDER,
                                                 zp::COLOR,       zp::LOCATION, zp::DRAW_VALUE};

TEST_F(ViewObjectSerializeTest, AllOnANewViewObjectEndsWithTheSixViewItemsAndClearsEveryFlag) {
  auto* p_v = new zp::ViewObject();
  const std::string written = p_v->serialize("ALL");
  const std::string view_items =
      "view_string:,view_value:0,view_border:true,view_color:7,view_location:1,view_draw_value:true,";
  ASSERT_GT(written.size(), view_items.size());
  EXPECT_EQ(written.substr(written.size() - view_items.size()), view_items);
  EXPECT_EQ(written.rfind("avoid_collisions:false,", written.size() - view_items.size()),
            written.size() - view_items.size() - std::string("avoid_collisions:false,").size());
  EXPECT_FALSE(p_v->isModified());
  EXPECT_EQ(p_v->serialize(""), "");
}

TEST_F(ViewObjectSerializeTest, ASelectionPicksViewNamesByTheSameSubstringRule) {
  struct Case {
    std::string selection;
    std::string written;
    std::vector<zp::ViewAttribute> cleared;
  };
  const Case cases[] = {
      {"VALUE,", "view_value:7,", {zp::VALUE}},
      // DRAW_VALUE, holds VALUE,.
      {"DRAW_VALUE,", "view_value:7,view_draw_value:true,", {zp::VALUE, zp::DRAW_VALUE}},
      {"LOCATION,POSITION,", "pos-x:40,pos-y:1,view_location:1,", {zp::LOCATION}},
      {"COLOR,VIEW_STRING,", "view_string:Score,view_color:7,", {zp::VIEW_STRING, zp::COLOR}},
      {"BORDER", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selection);
    auto* p_v = new zp::ViewObject();
    p_v->setViewString("Score");
    p_v->setValue(7);
    EXPECT_EQ(p_v->serialize(c.selection), c.written);
    for (zp::ViewAttribute a : ALL_VIEW_ATTRIBUTES) {
      bool cleared = false;
      for (zp::ViewAttribute b : c.cleared) cleared = cleared || a == b;
      EXPECT_EQ(p_v->isModified(a), !cleared) << a;
    }
  }
  EXPECT_EQ(messages(), Lines{"Object::serialize(): Warning! Attribute 'BORDER' missing trailing ','"});
}

TEST_F(ViewObjectSerializeTest, IsModifiedLooksAtTheViewFlagsThenAtTheObjectsOwn) {
  zp::ViewObject* p_v = writtenViewObject();
  EXPECT_FALSE(p_v->isModified());
  ASSERT_EQ(p_v->setAltitude(1), 0);
  EXPECT_TRUE(p_v->isModified());
  p_v->serialize("");
  EXPECT_FALSE(p_v->isModified());
  p_v->setColor(zp::RED);
  zp::LogManager::getInstance().setLogLevel(10);
  EXPECT_TRUE(p_v->isModified());
  EXPECT_EQ(messages(), (Lines{"ViewObject::isModified(): 0 is false", "ViewObject::isModified(): 1 is false",
                               "ViewObject::isModified(): 2 is false", "ViewObject::isModified(): 3 is true"}));
}

TEST_F(ViewObjectSerializeTest, ReadingGoesThroughTheSettersRules) {
  struct Case {
    std::string record;
    std::string view_string;
    bool border;
    bool draw_value;
    int location;
    Lines logged;
  };
  // Each starts from a written view object at CENTER_CENTER with the view string "S".
  const Case cases[] = {
      // Only the exact lower-case "true" counts.
      {"view_border:TRUE,", "S", false, true, zp::CENTER_CENTER, {}},
      {"view_location:9,",
       "S",
       true,
       true,
       zp::CENTER_CENTER,
       {"ViewObject::setLocation(): Warning! Location out of range (9). Ignored."}},
      // White space is dropped and a comma or a colon cuts the string.
      {"view_string:Hi there,", "Hithere", true, true, zp::CENTER_CENTER, {}},
      {"view_string:a:b,", "a", true, true, zp::CENTER_CENTER, {}},
      {"view_string:,view_value:,", "S", true, true, zp::CENTER_CENTER, {}},
      {"view_draw_value:false,view_location:6,", "S", true, false, zp::BOTTOM_LEFT, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    auto* p_v = new zp::ViewObject();
    p_v->setViewString("S");
    p_v->setLocation(zp::CENTER_CENTER);
    const zp::Vector place = p_v->getPosition();
    p_v->serialize("ALL");
    const std::size_t before = messages().size();
    EXPECT_EQ(p_v->deserialize(c.record), 0);
    EXPECT_EQ(p_v->getViewString(), c.view_string);
    EXPECT_EQ(p_v->getBorder(), c.border);
    EXPECT_EQ(p_v->getDrawValue(), c.draw_value);
    EXPECT_EQ(p_v->getLocation(), c.location);
    if (c.location == zp::CENTER_CENTER && c.border) {
      EXPECT_EQ(p_v->getPosition(), place);
    }
    const Lines all = messages();
    EXPECT_EQ(Lines(all.begin() + static_cast<long>(before), all.end()), c.logged);
    // draw_value is never marked, so a later write of what changed leaves it out.
    EXPECT_EQ(p_v->serialize("").find("view_draw_value"), std::string::npos);
  }
}

TEST_F(ViewObjectSerializeTest, ARoundTripKeepsEveryViewAttribute) {
  auto* p_sender = new zp::ViewObject();
  p_sender->setViewString("Score");
  p_sender->setValue(-12);
  p_sender->setBorder(false);
  p_sender->setColor(zp::RED);
  p_sender->setLocation(zp::BOTTOM_RIGHT);
  p_sender->setDrawValue(false);
  // Only whole box values come back.
  p_sender->setBox(zp::Box(zp::Vector(-3, 0), 6, 1));
  const std::string record = p_sender->serialize("ALL");

  auto* p_receiver = new zp::ViewObject();
  EXPECT_EQ(p_receiver->deserialize(record), 0);
  EXPECT_EQ(p_receiver->getViewString(), "Score");
  EXPECT_EQ(p_receiver->getValue(), -12);
  EXPECT_FALSE(p_receiver->getBorder());
  EXPECT_EQ(p_receiver->getColor(), zp::RED);
  EXPECT_EQ(p_receiver->getLocation(), zp::BOTTOM_RIGHT);
  EXPECT_EQ(p_receiver->getPosition(), p_sender->getPosition());
  EXPECT_FALSE(p_receiver->getDrawValue());
  // Still registered for its view events.
  EXPECT_EQ(p_receiver->getEventCount(), 1);
  EXPECT_EQ(messages(), Lines{});
  EXPECT_EQ(p_receiver->serialize("ALL"), record);
}

// Written escaped, a view string comes back byte for byte: any UTF-8, and the
// spaces, commas, colons and percent signs that the attribute text would lose.
TEST_F(ViewObjectSerializeTest, AnyUtf8ViewStringComesBackAsItWas) {
  const std::string strings[] = {
      "Größe ░▒▓ Ωμέγα Жук 漢字", "a,b:c", "50% off", "%20 is a space", "tab\tand\nline", " edges ", "🐞",
  };
  for (const std::string& text : strings) {
    SCOPED_TRACE(text);
    auto* p_sender = new zp::ViewObject();
    p_sender->setViewString(text);
    const std::string record = p_sender->serialize("VIEW_STRING,");
    auto* p_receiver = new zp::ViewObject();
    EXPECT_EQ(p_receiver->deserialize(record), 0);
    EXPECT_EQ(p_receiver->getViewString(), text);
  }
  auto* p_v = new zp::ViewObject();
  p_v->setViewString("Жук 漢字, 1:0");
  EXPECT_EQ(p_v->serialize("VIEW_STRING,"), "view_string:Жук%20漢字%2C%201%3A0,");
  EXPECT_EQ(messages(), Lines{});
}

// A record from a peer or a file: a view string that is not UTF-8 is left
// out, naming its first bad byte; one written before escaping reads as it
// always did.
TEST_F(ViewObjectSerializeTest, AViewStringThatIsNotUtf8IsRefusedWithTheOffsetOfItsFirstBadByte) {
  struct Case {
    std::string record;
    std::string view_string;
    Lines logged;
  };
  const Case cases[] = {
      {"view_string:ab\xff" "cd,", "S",
       {"ViewObject::deserialize(): Warning! view_string is not UTF-8 at byte 2. Ignored."}},
      // Offsets count the bytes of the string, its escapes read.
      {"view_string:%20%20\xc3(,", "S",
       {"ViewObject::deserialize(): Warning! view_string is not UTF-8 at byte 2. Ignored."}},
      {"view_string:Жу\xd0,", "S",
       {"ViewObject::deserialize(): Warning! view_string is not UTF-8 at byte 4. Ignored."}},
      {"view_string:100%,", "100%", {}},
      {"view_string:%41%2g%2C,", "%41%2g,", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    auto* p_v = new zp::ViewObject();
    p_v->setViewString("S");
    const size_t before = messages().size();
    EXPECT_EQ(p_v->deserialize(c.record), 0);
    EXPECT_EQ(p_v->getViewString(), c.view_string);
    EXPECT_EQ(messagesSince(before), c.logged);
  }
}

}  // namespace
