/*
 * Checks the event types: the label each reports, the defaults of new mouse and keyboard events,
 * and how a text event keeps its code point and UTF-8 text in step. It also checks which code
 * points count as text, pins the numeric key and mouse codes, and shows that EventNetwork logs and
 * replaces a label it does not accept.
 */
#include <gtest/gtest.h>

#include <zephel/events/Event.h>
#include <zephel/events/EventCollision.h>
#include <zephel/events/EventKeyboard.h>
#include <zephel/events/EventMouse.h>
#include <zephel/events/EventNetwork.h>
#include <zephel/events/EventOut.h>
#include <zephel/events/EventPath.h>
#include <zephel/events/EventStep.h>
#include <zephel/events/EventText.h>
#include <zephel/events/EventView.h>
#include "LogCapture.h"

TEST(Event, EveryKindCarriesItsLabel) {
  struct Case {
    std::unique_ptr<zp::Event> event;
    const char* label;
  };
  Case cases[] = {
      {std::make_unique<zp::Event>(), "zp-undefined"},          {std::make_unique<zp::EventStep>(7), "zp-step"},
      {std::make_unique<zp::EventCollision>(), "zp-collision"}, {std::make_unique<zp::EventOut>(), "zp-out"},
      {std::make_unique<zp::EventKeyboard>(), "zp-keyboard"},   {std::make_unique<zp::EventMouse>(), "zp-mouse"},
      {std::make_unique<zp::EventPath>(), "zp-path"},           {std::make_unique<zp::EventNetwork>(3), "zp-network"},
      {std::make_unique<zp::EventView>(), "zp-view"},           {std::make_unique<zp::EventText>(), "zp-text"},
  };
  // getType is called through a zp::Event pointer, so each label must come through the base type,
  // not only from the derived one.
  for (const Case& c : cases) EXPECT_EQ(c.event->getType(), c.label);
  // The step count given to the constructor is kept as given.
  EXPECT_EQ(zp::EventStep(7).getStepCount(), 7);
}

TEST(Event, NewInputEventsAreUndefinedUntilSet) {
  zp::EventMouse mouse;
  EXPECT_EQ(mouse.getMouseAction(), zp::Mouse::UNDEFINED_MOUSE_ACTION);
  EXPECT_EQ(mouse.getMouseButton(), zp::Mouse::UNDEFINED_MOUSE_BUTTON);
  EXPECT_EQ(mouse.getMousePosition(), zp::Vector(0, 0));

  zp::EventKeyboard keyboard;
  zp::Event& as_base = keyboard;
  // The cast only succeeds because Event is polymorphic and the object really is a keyboard event.
  zp::EventKeyboard* p_keyboard = dynamic_cast<zp::EventKeyboard*>(&as_base);
  ASSERT_NE(p_keyboard, nullptr);
  // Key and action start at -1 rather than at a real code, so key 0 (SPACE) cannot be mistaken for
  // an unset key.
  EXPECT_EQ(p_keyboard->getKey(), -1);
  EXPECT_EQ(p_keyboard->getKeyboardAction(), -1);
}

TEST(Event, ATextEventCarriesItsCharacterAsACodePointAndAsUtf8) {
  const zp::EventText none;
  EXPECT_EQ(none.getCodePoint(), U'\0');
  EXPECT_EQ(none.getText(), "");
  const struct {
    char32_t code_point;
    const char* utf8;
  } cases[] = {
      {U'A', "A"},         {U' ', " "},          {U'~', "~"},
      {U'\u00A0', "\xC2\xA0"},  // the first printable past ASCII and its controls
      {U'\u00E9', "\xC3\xA9"},   {U'\u03A9', "\xCE\xA9"}, {U'\u0436', "\xD0\xB6"},
      {U'\u6F22', "\xE6\xBC\xA2"}, {U'\U0001F600', "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    // The trace names the failing case, since the loop would otherwise report every failure with
    // the same line.
    SCOPED_TRACE(c.utf8);
    EXPECT_TRUE(zp::EventText::isText(c.code_point));
    const zp::EventText made(c.code_point);
    EXPECT_EQ(made.getCodePoint(), c.code_point);
    EXPECT_EQ(made.getText(), c.utf8);
    // Set again later, both change together.
    zp::EventText changed(U'x');
    // setCodePoint must rebuild the UTF-8 text; a stale "x" here would fail the check.
    changed.setCodePoint(c.code_point);
    EXPECT_EQ(changed.getText(), c.utf8);
  }
}

TEST(Event, ControlCharactersSurrogatesAndValuesPastUnicodeAreNoText) {
  // The list covers both ends of each range that is refused: the C0 controls, DEL, the C1 controls
  // up to 0x9F, the surrogates, and values past U+10FFFF up to the largest char32_t.
  for (const char32_t code_point :
       {U'\0', U'\t', U'\n', U'\r', U'\x1B', U'\x1F', U'\x7F', U'\x80', U'\x9F', static_cast<char32_t>(0xD800),
        static_cast<char32_t>(0xDFFF), static_cast<char32_t>(0x110000), static_cast<char32_t>(0xFFFFFFFF)})
    EXPECT_FALSE(zp::EventText::isText(code_point)) << static_cast<unsigned>(code_point);
  // Space is the first accepted value, and U+10FFFD shows that code points near the top of Unicode
  // are still text.
  EXPECT_TRUE(zp::EventText::isText(U'\x20'));
  EXPECT_TRUE(zp::EventText::isText(U'\U0010FFFD'));
}

// The codes are fixed numbers, so reordering the enums would break anything that stores or sends
// them; note that NUM0 comes after NUM9, not before NUM1.
TEST(Event, KeyCodesHaveTheirPublishedValues) {
  EXPECT_EQ(zp::Keyboard::SPACE, 0);
  EXPECT_EQ(zp::Keyboard::RIGHTSHIFT, 23);
  EXPECT_EQ(zp::Keyboard::F1, 24);
  EXPECT_EQ(zp::Keyboard::F12, 35);
  EXPECT_EQ(zp::Keyboard::A, 36);
  EXPECT_EQ(zp::Keyboard::Z, 61);
  EXPECT_EQ(zp::Keyboard::NUM1, 62);
  EXPECT_EQ(zp::Keyboard::NUM9, 70);
  EXPECT_EQ(zp::Keyboard::NUM0, 71);
  EXPECT_EQ(zp::Keyboard::BACKSPACE, 72);
  EXPECT_EQ(zp::Keyboard::KEY_DOWN, 2);
  EXPECT_EQ(zp::Mouse::MOVED, 2);
  EXPECT_EQ(zp::Mouse::MIDDLE, 2);
}

class EventNetworkLog : public zp_test::LogCapture {};

TEST_F(EventNetworkLog, AnUndefinedLabelIsLoggedAndStoredAsMinusOne) {
  // 7 is refused: the label becomes -1, a message is logged, and the other fields keep their
  // defaults.
  zp::EventNetwork bad(7);
  EXPECT_EQ(bad.getLabel(), -1);
  EXPECT_EQ(bad.getSocketIndex(), -1);
  EXPECT_EQ(bad.getBytes(), 0);
  EXPECT_EQ(countLogged("EventNetwork::setLabel(): Undefined type (7)."), 1);

  zp::EventNetwork low(-1);
  zp::EventNetwork high(3);
  EXPECT_EQ(low.getLabel(), -1);
  EXPECT_EQ(high.getLabel(), 3);
  // Still one message: -1 and 3 are taken without a warning.
  EXPECT_EQ(messages().size(), 1u);
}
