// The interface of every place the mouse takes items from or puts items into.
// Only subclasses are created; the world manager owns them like any object.
#pragma once

#include <zephel/world/Object.h>

class DragTarget : public zp::Object {
 public:
  DragTarget();

  // Hands one item to the mouse: its value, or -1 when nothing can be taken here.
  virtual int pickUp() = 0;
  // Offers a carried item: 0 when it was accepted, -1 when it was refused.
  virtual int drop(int item) = 0;
};
