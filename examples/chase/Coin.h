// A coin on the maze's floor: SOFT, so the player walks onto it and the world
// reports the collision. Taken once; the world owns it.
#pragma once

#include <zephel/zephel.h>

class Coin : public zp::Object {
 public:
  explicit Coin(zp::Vector where);
  bool isTaken() const;
  // Marks the coin taken and has the world delete it at the end of the step.
  void take();

 private:
  bool taken;
};
