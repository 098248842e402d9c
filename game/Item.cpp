/*
 * Maps each Item to its display name and sprite label through a map built on the first call.
 * NO_ITEM, or any other value not in the table, is logged and gives null.
 */
#include "Item.h"

#include <map>

#include <zephel/core/LogManager.h>

const ItemInfo* getItemInfo(Item item) {
  static const std::map<Item, ItemInfo> item_table = {
      {APPLE, {"Apples", "item-apple"}},   {BREAD, {"Bread", "item-bread"}}, {CARROT, {"Carrots", "item-carrot"}},
      {CHEESE, {"Cheese", "item-cheese"}}, {EGG, {"Eggs", "item-egg"}},      {FISH, {"Fish", "item-fish"}},
      {MILK, {"Milk", "item-milk"}},
  };
  auto found = item_table.find(item);
  if (found == item_table.end()) {
    zp::LogManager::getInstance().writeLog("Couldn't find Item %d", static_cast<int>(item));
    return nullptr;
  }
  return &found->second;
}
