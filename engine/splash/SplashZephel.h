// The insect of the splash screen: rises from below the view to its landing
// place, hovers until it gets there, folds its wings and ends the splash.
// Created by Splash; the world manager owns it, and it owns its sprite.
#pragma once

#include <memory>

#include <zephel/world/Object.h>
#include <zephel/world/Vector.h>

namespace zp {

class Sprite;

class SplashZephel : public Object {
 public:
  explicit SplashZephel(Vector new_landing_position);
  ~SplashZephel() override;

  int eventHandler(const Event* p_event) override;

  int getCountdown() const;
  Vector getLandingPosition() const;

 private:
  Vector landing_position;
  int countdown;
  std::unique_ptr<Sprite> p_sprite;
};

}  // namespace zp
