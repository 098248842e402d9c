/// \class zp::Splash
/// The engine's animated title, shown before the game: the name slides in from
/// the right and stops, then an insect (SplashZephel) flies up and lands beside
/// it. Any key ends it. The world manager owns the objects; each owns the sprite
/// it builds. Games call splash() rather than making one.
#pragma once

#include <memory>

#include <zephel/world/Object.h>

namespace zp {

class Sprite;

/// Runs the splash inside the game loop until it ends, 90 passes (about three
/// seconds) or fewer when a key is pressed: 0, or -1 when the game manager is
/// not started, with
/// "splash(): Error! Cannot run splash screen until game manger is started.".
/// Call it after GameManager::startUp and before creating the game's objects.
int splash();

class Splash : public Object {
 public:
  /// The name just right of the view, moving left; registered for "zp-step"
  /// and "zp-keyboard".
  Splash();
  /// Releases the sprite it built.
  ~Splash() override;

  /// Counts the steps, stops the name and lets the insect out; any key sets
  /// game over. 1 for a step event, else 0.
  int eventHandler(const Event* p_event) override;

  /// The steps left before the name stops (15 at the start); 0 and below count
  /// the steps since, to the end at -75.
  int getCountdown() const;

 private:
  int countdown;
  std::unique_ptr<Sprite> p_sprite;
};

}  // namespace zp
