/// \class zp::SplashZephel
/// The insect of the splash screen: rises from below the view to its landing
/// place, hovers until it gets there, folds its wings and ends the splash.
/// Created by Splash; the world manager owns it, and it owns its sprite.
#pragma once

#include <memory>

#include <zephel/world/Object.h>
#include <zephel/geometry/Vector.h>

namespace zp {

class Sprite;

class SplashZephel : public Object {
 public:
  /// An insect below the view, rising to reach the landing position in 30
  /// steps; registered for "zp-step" and "zp-keyboard".
  explicit SplashZephel(Vector new_landing_position);
  /// Releases the sprite it built.
  ~SplashZephel() override;

  /// Counts the steps, lands and, 45 steps after its rise, sets game over; any
  /// key sets game over at once. 1 for a step or keyboard event, else 0.
  int eventHandler(const Event* p_event) override;

  /// The steps left of the rise (30 at the start); it lands at -15 and ends
  /// the splash at -45.
  int getCountdown() const;
  /// Where it lands, in world cells.
  Vector getLandingPosition() const;

 private:
  Vector landing_position;
  int countdown;
  std::unique_ptr<Sprite> p_sprite;
};

}  // namespace zp
