#include <gtest/gtest.h>

#include <zephel/events/Event.h>
#include <zephel/events/EventCollision.h>
#include <zephel/events/EventKeyboard.h>
#include <zephel/events/EventMouse.h>
#include <zephel/events/EventNetwork.h>
#include <zephel/events/EventOut.h>
#include <zephel/events/EventPath.h>
#include <zephel/events/EventStep.h>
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
      {std::make_unique<zp::EventView>(), "zp-view"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.event->getType(), c.label);
  EXPECT_EQ(zp::EventStep(7).getStepCount(), 7);
}

TEST(Event, NewInputEventsAreUndefinedUntilSet) {
  zp::EventMouse mouse;
  EXPECT_EQ(mouse.getMouseAction(), zp::Mouse::UNDEFINED_MOUSE_ACTION);
  EXPECT_EQ(mouse.getMouseButton(), zp::Mouse::UNDEFINED_MOUSE_BUTTON);
  EXPECT_EQ(mouse.getMousePosition(), zp::Vector(0, 0));

  zp::EventKeyboard keyboard;
  zp::Event& as_base = keyboard;
  zp::EventKeyboard* p_keyboard = dynamic_cast<zp::EventKeyboard*>(&as_base);
  ASSERT_NE(p_keyboard, nullptr);
  EXPECT_EQ(p_keyboard->getKey(), -1);
  EXPECT_EQ(p_keyboard->getKeyboardAction(), -1);
}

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
  zp::EventNetwork bad(7);
  EXPECT_EQ(bad.getLabel(), -1);
  EXPECT_EQ(bad.getSocketIndex(), -1);
  EXPECT_EQ(bad.getBytes(), 0);
  EXPECT_EQ(countLogged("EventNetwork::setLabel(): Undefined type (7)."), 1);

  zp::EventNetwork low(-1);
  zp::EventNetwork high(3);
  EXPECT_EQ(low.getLabel(), -1);
  EXPECT_EQ(high.getLabel(), 3);
  EXPECT_EQ(messages().size(), 1u);
}
