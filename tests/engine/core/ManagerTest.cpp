/*
 * Exercises the interest table that maps event labels to the objects that want them, through the
 * world manager singleton and the Probe objects of WorldFixture. Probes register and withdraw
 * labels, count what reaches them, and can run an on_event hook during a delivery. deliver() wraps
 * a label in an Event and passes it to onEvent(), whose result the tests read as the number of
 * objects reached. The cases cover refusals and their log lines, the hundred-label limit,
 * duplicates, inactive objects, the undefined label, and changes made to the table while a
 * delivery walks it.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <zephel/core/LogManager.h>
#include <zephel/events/Event.h>
#include <zephel/world/WorldManager.h>
#include "WorldFixture.h"

using zp_test::Probe;
using zp_test::WorldFixture;

namespace {

// The interest table, exercised through the world manager, which accepts
// any label of the game's own.
class ManagerTest : public WorldFixture {
 protected:
  zp::WorldManager& world() { return zp::WorldManager::getInstance(); }

  // Builds a stack Event carrying only the label. The returned count is compared against the
  // probes' own counts.
  int deliver(const std::string& label) {
    zp::Event event;
    event.setType(label);
    return world().onEvent(&event);
  }
};

}  // namespace

TEST_F(ManagerTest, RegisteringForALabelTheManagerDoesNotDeliverLogsBothRefusals) {
  auto* p_o = new Probe();
  // Only lines written after this point are compared, so earlier output does not affect the check.
  size_t before = messages().size();
  // The world manager refuses zp-step. Its isValid() logs first, then the base Manager's
  // registerInterest() adds its own line and returns -1.
  EXPECT_EQ(world().registerInterest(p_o, "zp-step"), -1);
  std::vector<std::string> written = messages();
  written.erase(written.begin(), written.begin() + before);
  EXPECT_EQ(written, (std::vector<std::string>{
                         "WorldManager::isValid(): WorldManager does not handle zp-step",
                         "Manager(WorldManager)::registerInterest(): Event 'zp-step' not valid for this Manager",
                     }));
}

TEST_F(ManagerTest, TheTableHoldsOneHundredLabelsAndMakesRoomWhenOneIsWithdrawn) {
  auto* p_full = new Probe();
  auto* p_other = new Probe();
  // Fills all one hundred label slots with distinct labels held by one probe.
  for (int i = 0; i < 100; i++) ASSERT_EQ(p_full->registerInterest("label-" + std::to_string(i)), 0);

  size_t before = messages().size();
  // A hundred-and-first label is refused with -1, logs nothing, and leaves the second probe with
  // no registered events.
  EXPECT_EQ(p_other->registerInterest("label-100"), -1);
  EXPECT_EQ(messages().size(), before);  // refused without a word
  EXPECT_EQ(p_other->getEventCount(), 0);
  // label-50 is already in the table, so a second object joins it without a new slot, and delivery
  // reaches both.
  EXPECT_EQ(p_other->registerInterest("label-50"), 0);  // known labels take more objects
  EXPECT_EQ(deliver("label-50"), 2);

  // Once the last object leaves a label in the middle, the labels behind it
  // move down and a new label fits.
  ASSERT_EQ(p_full->unregisterInterest("label-50"), 0);
  ASSERT_EQ(p_other->unregisterInterest("label-50"), 0);
  // With both holders gone the label leaves the table entirely, which frees the slot that
  // label-100 takes next.
  EXPECT_EQ(deliver("label-50"), 0);
  EXPECT_EQ(p_other->registerInterest("label-100"), 0);
  // The neighbours on each side of the removed slot and the last label each still deliver once, so
  // the shift neither lost nor duplicated any label.
  EXPECT_EQ(deliver("label-49"), 1);
  EXPECT_EQ(deliver("label-51"), 1);
  EXPECT_EQ(deliver("label-99"), 1);
  EXPECT_EQ(deliver("label-100"), 1);
  EXPECT_EQ(p_other->count("label-100"), 1);
}

TEST_F(ManagerTest, AnObjectRegisteringTwiceIsCalledOnceAndWarnedAtLevelOne) {
  auto* p_o = new Probe();
  // The duplicate warning is written at level 1, so the level is raised only around the second
  // registration. It is set back to 0 because every test shares the one log manager.
  zp::LogManager::getInstance().setLogLevel(1);
  ASSERT_EQ(p_o->registerInterest("twice"), 0);
  const size_t before = messages().size();
  // A repeated registration still returns 0, but the object's event count stays 1 and delivery
  // calls it once.
  ASSERT_EQ(p_o->registerInterest("twice"), 0);
  zp::LogManager::getInstance().setLogLevel(0);
  EXPECT_EQ(messagesSince(before),
            std::vector<std::string>{"Object::registerInterest(): Warning! Already registered for event 'twice'."});
  EXPECT_EQ(p_o->getEventCount(), 1);
  EXPECT_EQ(deliver("twice"), 1);
  EXPECT_EQ(p_o->count("twice"), 1);

  // One withdrawal undoes it.
  ASSERT_EQ(p_o->unregisterInterest("twice"), 0);
  // One unregisterInterest() empties the label, so delivery reaches nobody.
  EXPECT_EQ(deliver("twice"), 0);
}

TEST_F(ManagerTest, InactiveObjectsAreSkippedUntilReactivated) {
  auto* p_sleeper = new Probe();
  auto* p_awake = new Probe();
  ASSERT_EQ(p_sleeper->registerInterest("ping"), 0);
  ASSERT_EQ(p_awake->registerInterest("ping"), 0);
  // setActive(false) keeps the registration, but delivery skips the object and leaves it out of
  // the count: 1 of 2.
  ASSERT_EQ(p_sleeper->setActive(false), 0);
  EXPECT_EQ(deliver("ping"), 1);
  EXPECT_EQ(p_sleeper->count("ping"), 0);
  ASSERT_EQ(p_sleeper->setActive(true), 0);
  // Reactivating restores delivery without registering again.
  EXPECT_EQ(deliver("ping"), 2);
  EXPECT_EQ(p_sleeper->count("ping"), 1);
  EXPECT_EQ(p_awake->count("ping"), 2);
}

TEST_F(ManagerTest, AnUndefinedEventIsNeverDelivered) {
  auto* p_o = new Probe();
  ASSERT_EQ(p_o->registerInterest(zp::UNDEFINED_EVENT), 0);  // the world accepts the label
  // A default-built Event, which the test expects to carry the undefined label. onEvent() reaches
  // no one, even though a probe registered for that label.
  zp::Event undefined;
  EXPECT_EQ(world().onEvent(&undefined), 0);
  EXPECT_TRUE(p_o->received.empty());
}

TEST_F(ManagerTest, WithdrawingWhatWasNeverRegisteredFailsSilently) {
  auto* p_registered = new Probe();
  auto* p_stranger = new Probe();
  ASSERT_EQ(p_registered->registerInterest("known"), 0);
  size_t before = messages().size();
  // Withdrawal returns -1 both for a label absent from the table and for a known label the object
  // never registered, logging nothing either way.
  EXPECT_EQ(world().unregisterInterest(p_stranger, "unknown"), -1);
  EXPECT_EQ(world().unregisterInterest(p_stranger, "known"), -1);
  EXPECT_EQ(messages().size(), before);
  // The failed withdrawals left the real holder in place.
  EXPECT_EQ(deliver("known"), 1);
}

TEST_F(ManagerTest, DeliveryVisitsTheObjectsInterestedWhenItBegan) {
  auto* p_first = new Probe();
  auto* p_second = new Probe();
  auto* p_third = new Probe();
  for (Probe* p : {p_first, p_second, p_third}) ASSERT_EQ(p->registerInterest("ping"), 0);
  Probe* p_late = nullptr;
  // Because of the p_late check, the hook acts only on the first probe's first call. It withdraws
  // the second probe and registers a new one while the delivery is still walking the list.
  p_first->on_event = [&](Probe*, const zp::Event*) {
    if (p_late != nullptr) return;
    p_second->unregisterInterest("ping");
    p_late = new Probe();
    p_late->registerInterest("ping");
  };
  // All three original probes are reached, including the withdrawn second one, and the newcomer is
  // not: the walk covers the objects interested when it began.
  EXPECT_EQ(deliver("ping"), 3);
  EXPECT_EQ(p_second->count("ping"), 1);
  ASSERT_NE(p_late, nullptr);
  EXPECT_EQ(p_late->count("ping"), 0);

  // The next delivery sees the changed list (first, third and the newcomer), again 3.
  EXPECT_EQ(deliver("ping"), 3);
  EXPECT_EQ(p_second->count("ping"), 1);
  EXPECT_EQ(p_late->count("ping"), 1);
}

// A label that empties and is registered again during its own delivery moves
// to the end of the table; the walk must not meet it there a second time.
TEST_F(ManagerTest, ALabelEmptiedAndRegisteredAgainDuringDeliveryIsDeliveredOnce) {
  // Each case uses fresh probes. self chooses whether the listener itself or the newcomer takes X
  // back during the delivery.
  struct Case {
    const char* name;
    bool self;  // the handler registers itself again, else a newcomer
  };
  const Case cases[] = {
      {"the only listener withdraws and registers again", true},
      {"the only listener withdraws and another registers", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* p_listener = new Probe();
    auto* p_bystander = new Probe();
    auto* p_newcomer = new Probe();
    ASSERT_EQ(p_listener->registerInterest("X"), 0);
    // A second label registered after X, so a re-added X lands behind it in the table. The
    // bystander must never receive X.
    ASSERT_EQ(p_bystander->registerInterest("behind-X"), 0);
    bool done = false;
    p_listener->on_event = [&](Probe* p_self, const zp::Event* p_event) {
      // done stops the hook from acting again in the second delivery, and the type check ignores
      // any other label.
      if (p_event->getType() != "X" || done) return;
      done = true;
      p_self->unregisterInterest("X");
      (c.self ? p_self : p_newcomer)->registerInterest("X");
    };

    // One object is reached, and the newcomer gets nothing from the delivery it joined during.
    EXPECT_EQ(deliver("X"), 1);
    EXPECT_EQ(p_listener->count("X"), 1);
    EXPECT_EQ(p_newcomer->count("X"), 0);

    // The next delivery reaches whoever holds the label now.
    EXPECT_EQ(deliver("X"), 1);
    // In the self case the listener reaches 2. In the other case the newcomer gets its first call
    // and the listener stays at 1.
    EXPECT_EQ((c.self ? p_listener : p_newcomer)->count("X"), c.self ? 2 : 1);
    EXPECT_EQ(p_bystander->count("X"), 0);

    // The probes are marked and the world updated, so this case's probes are removed before the
    // next case builds its own.
    for (Probe* p : {p_listener, p_bystander, p_newcomer}) world().markForDelete(p);
    world().update();
  }
}
