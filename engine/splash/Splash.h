// The engine's animated title, shown before the game: the name slides in from
// the right and stops, then an insect (SplashZephel) flies up and lands beside
// it. Any key ends it. The world manager owns the objects; each owns the sprite
// it builds.
#pragma once

#include <memory>

#include <zephel/world/Object.h>

namespace zp {

class Sprite;

// Runs the splash inside the game loop until it ends: 0, or -1 when the game
// manager is not started.
int splash();

class Splash : public Object {
 public:
  Splash();
  ~Splash() override;

  int eventHandler(const Event* p_event) override;

  int getCountdown() const;

 private:
  int countdown;
  std::unique_ptr<Sprite> p_sprite;
};

}  // namespace zp
