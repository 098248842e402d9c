// The one object of hello: walked a cell at a time with the arrow keys, stopped
// by walls, splashing through puddles, counting its steps on the "Steps" view
// object. Escape ends the game. Created with new; the world manager owns it.
#pragma once

#include <zephel/zephel.h>

class Hero : public zp::Object {
 public:
  Hero();
  int eventHandler(const zp::Event* p_event) override;
  // Cells walked so far; a step into a wall does not count.
  int getSteps() const;

 private:
  void keyboard(const zp::EventKeyboard* p_keyboard);
  void collide(const zp::EventCollision* p_collision);
  // Tries one cell in the direction; counts the step when the world lets it.
  void walk(zp::Vector delta);

  int steps;
  // Steps of the loop before a held key walks again.
  int cooldown;
  // The key last seen pressed and not yet released: the one a hold repeats.
  int held_key;
};

// The label of the view object that shows the steps.
inline constexpr const char* STEPS_LABEL = "Steps";
