#include <zephel/splash/SplashZephel.h>

#include <string>

#include <zephel/loop/GameManager.h>
#include <zephel/events/EventKeyboard.h>
#include <zephel/events/EventStep.h>
#include <zephel/graphics/Animation.h>
#include <zephel/graphics/Frame.h>
#include <zephel/graphics/Sprite.h>
#include <zephel/geometry/Box.h>
#include <zephel/world/WorldManager.h>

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

Frame insectFrame(const char* const* rows, int width, int height) {
  std::string data;
  for (int i = 0; i < height; i++) data += rows[i];
  return Frame(width, height, data);
}

}  // namespace

SplashZephel::SplashZephel(Vector new_landing_position)
    : landing_position(new_landing_position), countdown(RISE_STEPS), p_sprite(new Sprite(2)) {
  p_sprite->setWidth(FLYING_WIDTH);
  p_sprite->setHeight(FLYING_HEIGHT);
  p_sprite->setColor(BLUE);
  p_sprite->setSlowdown(2);
  // Spaces let the name show through where the wings overlap it.
  p_sprite->setTransparency(' ');
  p_sprite->setLabel("splash-zephel");
  p_sprite->addFrame(insectFrame(WINGS_FORWARD, FLYING_WIDTH, FLYING_HEIGHT));
  p_sprite->addFrame(insectFrame(WINGS_BACK, FLYING_WIDTH, FLYING_HEIGHT));

  Animation animation;
  animation.setSprite(p_sprite.get());
  setAnimation(animation, true);
  setType("SplashZephel");
  setSolidness(SPECTRAL);

  const Box view = WorldManager::getInstance().getView();
  const float start_y = view.getCorner().getY() + view.getVertical() + 6;
  setPosition(Vector(landing_position.getX(), start_y));
  setVelocity(Vector(0, -(start_y - landing_position.getY()) / RISE_STEPS));

  registerInterest(STEP_EVENT);
  registerInterest(KEYBOARD_EVENT);
}

SplashZephel::~SplashZephel() = default;

int SplashZephel::eventHandler(const Event* p_event) {
  GameManager& game_manager = GameManager::getInstance();
  WorldManager& world_manager = WorldManager::getInstance();
  if (game_manager.getGameOver()) {
    world_manager.markForDelete(this);
    return 0;
  }
  const std::string type = p_event->getType();
  if (type == KEYBOARD_EVENT) {
    game_manager.setGameOver(true);
    world_manager.markForDelete(this);
    return 1;
  }
  if (type != STEP_EVENT) return 0;

  countdown--;
  if (countdown <= 0 && landing_position.getY() >= getPosition().getY()) setVelocity(Vector(0, 0));
  if (countdown == LAND_COUNTDOWN) {
    std::unique_ptr<Sprite> p_landed(new Sprite(1));
    p_landed->setWidth(LANDED_WIDTH);
    p_landed->setHeight(LANDED_HEIGHT);
    p_landed->setColor(GREEN);
    p_landed->setTransparency(' ');
    p_landed->setLabel("splash-zephel");
    p_landed->addFrame(insectFrame(LANDED, LANDED_WIDTH, LANDED_HEIGHT));
    // Shown from its only frame at once, rather than from an empty index 1.
    Animation animation;
    animation.setSprite(p_landed.get());
    setAnimation(animation, true);
    p_sprite = std::move(p_landed);
    const Vector p = getPosition();
    setPosition(Vector(p.getX() - 1, p.getY()));
  } else if (countdown == END_COUNTDOWN) {
    game_manager.setGameOver(true);
    world_manager.markForDelete(this);
  }
  return 1;
}

int SplashZephel::getCountdown() const { return countdown; }

Vector SplashZephel::getLandingPosition() const { return landing_position; }

}  // namespace zp
