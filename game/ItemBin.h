// An endless supply of one kind of item on the play field. Created by the start
// screen when a game begins; owned by the world manager.
#pragma once

#include "DragTarget.h"

class ItemBin : public DragTarget {
 public:
  explicit ItemBin(int new_item);
  ~ItemBin() override;

  // The bin's picture with the item's name on its middle row.
  int draw() override;
  // Always the bin's own kind: the supply never runs out.
  int pickUp() override;
  // Always -1: nothing goes back into a bin.
  int drop(int item) override;

  int getItem() const;

 private:
  int item;
};
