/*
 * Checks the table that maps each Item to its display name and sprite label, and that logs and
 * returns null outside the seven items. Also checks that an ItemBin hands out its own item on
 * every pick-up and refuses every drop with -1.
 */
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "Item.h"
#include "ItemBin.h"
#include "LogCapture.h"

class ItemTable : public zp_test::LogCapture {};

TEST_F(ItemTable, GivesEveryItemItsNameAndPicture) {
  const struct {
    Item item;
    const char* name;
    const char* sprite;
  } table[] = {
      {APPLE, "Apples", "item-apple"},   {BREAD, "Bread", "item-bread"}, {CARROT, "Carrots", "item-carrot"},
      {CHEESE, "Cheese", "item-cheese"}, {EGG, "Eggs", "item-egg"},      {FISH, "Fish", "item-fish"},
      {MILK, "Milk", "item-milk"},
  };
  for (const auto& row : table) {
    const ItemInfo* p_info = getItemInfo(row.item);
    ASSERT_NE(p_info, nullptr) << row.name;
    EXPECT_EQ(p_info->first, row.name);
    EXPECT_EQ(p_info->second, row.sprite);
  }
  // Lookups inside the table log nothing.
  EXPECT_TRUE(messages().empty());
}

TEST_F(ItemTable, ReportsValuesOutsideTheTable) {
  EXPECT_EQ(getItemInfo(static_cast<Item>(7)), nullptr);
  EXPECT_EQ(getItemInfo(NO_ITEM), nullptr);
  // Each miss logs one line naming the numeric value, so NO_ITEM shows as -1.
  EXPECT_EQ(messages(), (std::vector<std::string>{"Couldn't find Item 7", "Couldn't find Item -1"}));
}

class ItemBinTest : public zp_test::GameFixture {};

TEST_F(ItemBinTest, SuppliesItsKindForeverAndTakesNothingBack) {
  ItemBin* p_bin = new ItemBin(CHEESE);
  EXPECT_EQ(p_bin->getType(), "ItemBin");
  EXPECT_EQ(p_bin->getSolidness(), zp::HARD);
  for (int i = 0; i < 3; i++) EXPECT_EQ(p_bin->pickUp(), CHEESE);
  // Every value from APPLE to MILK is refused, the bin's own kind included, and the bin still
  // supplies afterwards.
  for (int item = APPLE; item <= MILK; item++) EXPECT_EQ(p_bin->drop(item), -1) << item;
  EXPECT_EQ(p_bin->pickUp(), CHEESE);
}
