// The player's hand on the play field: follows the pointer, shows the cursor or
// the carried item, takes an item from the target under it when the left button
// goes down and offers it when the button comes up. Created by the start screen;
// owned by the world manager.
#pragma once

#include <zephel/world/Object.h>

class DragTarget;

class DragController : public zp::Object {
 public:
  DragController();
  ~DragController() override;

  int eventHandler(const zp::Event* p_event) override;

  // The sprite for what is carried and what is under the pointer.
  void updateSprite();
  // Compares the left button with its state at the previous step.
  void step();

  DragTarget* getHovered() const;
  int getCarried() const;

 protected:
  // The left button now; never down in headless mode, where there is no mouse.
  virtual bool leftButtonDown() const;

 private:
  // The drag target whose picture lies under the pointer, or null. The cursor's
  // arms or a large carried item may reach over a neighbouring picture as well;
  // only the one the pointer is on counts.
  DragTarget* targetUnderPointer();

  DragTarget* p_hovered;
  int carried;
  bool button_down;
};
