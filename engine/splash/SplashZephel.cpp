#include <zephel/splash/SplashZephel.h>

#include <optional>

#include <zephel/loop/GameManager.h>
#include <zephel/events/EventStep.h>
#include <zephel/graphics/Animation.h>
#include <zephel/graphics/Sprite.h>
#include <zephel/geometry/Box.h>
#include <zephel/world/WorldManager.h>
#include "splash/SplashParts.h"

namespace zp {

namespace {

constexpr int FLYING_WIDTH = 11;
constexpr int FLYING_HEIGHT = 7;
constexpr int LANDED_WIDTH = 9;
constexpr int LANDED_HEIGHT = 6;
// Steps of the rise; then the countdown runs on below 0 to the landing and the end.
constexpr int RISE_STEPS = 30;
constexpr int LAND_COUNTDOWN = -15;
constexpr int END_COUNTDOWN = -45;

// Seen from above, head first: wings spread forward, then swept back.
const char* const WINGS_FORWARD[FLYING_HEIGHT] = {
    "    \\ /    ", " __  O  __ ", "/  \\(#)/  \\", "\\__/(#)\\__/", "    (#)    ", "     V     ", "           ",
};

const char* const WINGS_BACK[FLYING_HEIGHT] = {
    "    \\ /    ", "     O     ", "  __(#)__  ", " /  (#)  \\ ", "|  /(#)\\  |", " \\/  V  \\/ ", "           ",
};

// At rest, wings folded along the body.
const char* const LANDED[LANDED_HEIGHT] = {
    "   \\ /   ", "    O    ", "  /(#)\\  ", " / (#) \\ ", " \\_(#)_/ ", "    V    ",
};

}  // namespace

SplashZephel::SplashZephel(Vector new_landing_position)
    : landing_position(new_landing_position),
      countdown(RISE_STEPS),
      p_sprite(drawnSprite(FLYING_WIDTH, FLYING_HEIGHT, BLUE, "splash-zephel", {WINGS_FORWARD, WINGS_BACK})) {
  p_sprite->setSlowdown(2);
  // Spaces let the name show through where the wings overlap it.
  p_sprite->setTransparency(' ');
  Animation animation;
  animation.setSprite(p_sprite.get());
  setUpSplashPart(*this, animation, "SplashZephel");

  const Box view = WorldManager::getInstance().getView();
  const float start_y = view.getCorner().getY() + view.getVertical() + 6;
  setPosition(Vector(landing_position.getX(), start_y));
  setVelocity(Vector(0, -(start_y - landing_position.getY()) / RISE_STEPS));
}

SplashZephel::~SplashZephel() = default;

int SplashZephel::eventHandler(const Event* p_event) {
  if (const std::optional<int> ended = endSplashPart(*this, p_event, 1)) return *ended;
  if (p_event->getType() != STEP_EVENT) return 0;

  countdown--;
  if (countdown <= 0 && landing_position.getY() >= getPosition().getY()) setVelocity(Vector(0, 0));
  if (countdown == LAND_COUNTDOWN) {
    std::unique_ptr<Sprite> p_landed = drawnSprite(LANDED_WIDTH, LANDED_HEIGHT, GREEN, "splash-zephel", {LANDED});
    p_landed->setTransparency(' ');
    // Shown from its only frame at once, rather than from an empty index 1.
    Animation animation;
    animation.setSprite(p_landed.get());
    setAnimation(animation, true);
    p_sprite = std::move(p_landed);
    const Vector p = getPosition();
    setPosition(Vector(p.getX() - 1, p.getY()));
  } else if (countdown == END_COUNTDOWN) {
    GameManager::getInstance().setGameOver(true);
    WorldManager::getInstance().markForDelete(this);
  }
  return 1;
}

int SplashZephel::getCountdown() const { return countdown; }

Vector SplashZephel::getLandingPosition() const { return landing_position; }

}  // namespace zp
