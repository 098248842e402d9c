/*
 * A bin that hands out its own item forever and refuses every drop. draw prints the item's name
 * centred on the bin and returns -1 for a value missing from the item table.
 */
#include "ItemBin.h"

#include <zephel/graphics/DisplayManager.h>
#include "Item.h"

ItemBin::ItemBin(int new_item) : item(NO_ITEM) {
  setType("ItemBin");
  item = new_item;
  setSprite("bin");
}

ItemBin::~ItemBin() = default;

int ItemBin::draw() {
  Object::draw();
  const ItemInfo* p_info = getItemInfo(static_cast<Item>(item));
  if (p_info == nullptr) return -1;
  return zp::DisplayManager::getInstance().drawText(getPosition(), p_info->first, zp::ALIGN_CENTER, zp::WHITE);
}

int ItemBin::pickUp() { return item; }

int ItemBin::drop(int) { return -1; }

int ItemBin::getItem() const { return item; }
