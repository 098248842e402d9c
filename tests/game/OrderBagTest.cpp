/*
 * These tests cover the bag that collects three dropped items and reports them as one result. A
 * Judge object records every order-done result it hears. announce broadcasts an EventNewOrder
 * through the world manager. Each test then drops items into the bag and checks that exactly one
 * result arrives, and only after the third item. It also checks that a full bag refuses more items
 * until a new order empties it.
 */
#include <gtest/gtest.h>

#include <vector>

#include <zephel/world/WorldManager.h>
#include "EventNewOrder.h"
#include "EventOrderDone.h"
#include "GameFixture.h"
#include "Item.h"
#include "OrderBag.h"

namespace {

// Records the results of the "OrderDone" events it hears.
class Judge : public zp::Object {
 public:
  Judge() {
    setSolidness(zp::SPECTRAL);
    registerInterest(ORDER_DONE_EVENT);
  }
  int eventHandler(const zp::Event* p_event) override {
    const auto* p_done = dynamic_cast<const EventOrderDone*>(p_event);
    // Any other event is left unhandled by returning 0, so only order-done results are recorded.
    if (p_done == nullptr) return 0;
    results.push_back(p_done->getResult());
    return 1;
  }
  std::vector<int> results;
};

int announce(const Item* p_items) {
  EventNewOrder announcement;
  announcement.setItems(p_items);
  return zp::WorldManager::getInstance().onEvent(&announcement);
}

}  // namespace

class OrderBagTest : public zp_test::GameFixture {};

TEST_F(OrderBagTest, JudgesTheThirdItemAgainstTheOrder) {
  // Each row pairs three drops with the expected result. {FISH, MILK, BREAD} is the order in
  // another sequence and still gives 0. {BREAD, BREAD, FISH} repeats an item and gives -1, as do
  // wrong items.
  const Item order[3] = {BREAD, FISH, MILK};
  const struct {
    Item drops[3];
    int result;
  } table[] = {
      {{FISH, MILK, BREAD}, 0},   {{BREAD, FISH, MILK}, 0}, {{BREAD, BREAD, FISH}, -1},
      {{APPLE, EGG, CHEESE}, -1}, {{MILK, MILK, MILK}, -1},
  };
  OrderBag* p_bag = new OrderBag;
  Judge* p_judge = new Judge;
  for (const auto& row : table) {
    // The second test shows that a new order empties the bag, so announcing again gives every row
    // an empty bag to start from.
    announce(order);
    // Cleared after the announcement, so only this row's drops can add a result.
    p_judge->results.clear();
    for (int i = 0; i < 3; i++) {
      // Checked before each drop, so a result sent after the first or second item fails here.
      EXPECT_TRUE(p_judge->results.empty()) << "judged before the third item";
      EXPECT_EQ(p_bag->drop(row.drops[i]), 0);
    }
    // The three drops are streamed into the message to show which row failed.
    EXPECT_EQ(p_judge->results, std::vector<int>{row.result}) << row.drops[0] << row.drops[1] << row.drops[2];
  }
}

TEST_F(OrderBagTest, RefusesItemsWhenFullUntilANewOrderEmptiesIt) {
  const Item first[3] = {APPLE, BREAD, CARROT};
  const Item second[3] = {EGG, FISH, MILK};
  OrderBag* p_bag = new OrderBag;
  Judge* p_judge = new Judge;
  announce(first);
  for (Item item : {APPLE, BREAD, CARROT}) p_bag->drop(item);
  // A fourth item into a full bag is refused with -1, and the bag keeps its three items and is
  // judged only once.
  EXPECT_EQ(p_bag->drop(EGG), -1);
  EXPECT_EQ(p_bag->getCount(), 3);
  EXPECT_EQ(p_bag->getContent(2), CARROT);
  EXPECT_EQ(p_judge->results.size(), 1u);

  EventNewOrder announcement;
  announcement.setItems(second);
  // Calling the handler directly, rather than through the world manager, means only the bag hears
  // this order.
  EXPECT_EQ(p_bag->eventHandler(&announcement), 1);
  EXPECT_EQ(p_bag->getCount(), 0);
  EXPECT_EQ(p_bag->getContent(0), NO_ITEM);
  // Compared by address: the bag keeps the pointer it was given.
  EXPECT_EQ(p_bag->getOrder(), second);
  EXPECT_EQ(p_bag->drop(EGG), 0);
  EXPECT_EQ(p_bag->pickUp(), NO_ITEM);
}

TEST_F(OrderBagTest, ABagWithoutAnOrderIsJudgedWrong) {
  OrderBag* p_bag = new OrderBag;
  Judge* p_judge = new Judge;
  // A bag filled before any order was announced still reports, and reports -1.
  for (Item item : {APPLE, BREAD, CARROT}) p_bag->drop(item);
  EXPECT_EQ(p_judge->results, std::vector<int>{-1});
}
