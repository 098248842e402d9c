// The seven kinds of grocery item, with the name the play field prints and the
// picture the cursor shows while carrying one. The table is built on first use.
#pragma once

#include <string>
#include <utility>

// -1 stands for "no item" wherever an item is stored or returned.
enum Item : int {
  NO_ITEM = -1,
  APPLE = 0,
  BREAD,
  CARROT,
  CHEESE,
  EGG,
  FISH,
  MILK,
};

// The number of kinds, also the range of the random order generator.
inline constexpr int ITEM_COUNT = 7;

// Display name first, sprite label second.
using ItemInfo = std::pair<std::string, std::string>;

// The table entry of an item, or null (with a log line) for a value that is
// not in the table.
const ItemInfo* getItemInfo(Item item);
