#include <zephel/splash/Splash.h>

#include <optional>
#include <string>

#include <zephel/core/Config.h>
#include <zephel/loop/GameManager.h>
#include <zephel/core/LogManager.h>
#include <zephel/core/ObjectList.h>
#include <zephel/core/ObjectListIterator.h>
#include <zephel/events/EventStep.h>
#include <zephel/graphics/Animation.h>
#include <zephel/graphics/Sprite.h>
#include <zephel/splash/SplashZephel.h>
#include <zephel/geometry/Box.h>
#include <zephel/world/WorldManager.h>
#include "splash/SplashParts.h"

namespace zp {

namespace {

constexpr int NAME_WIDTH = 47;
constexpr int NAME_HEIGHT = 8;
// Steps the name slides; then it rests until the splash is 90 steps old.
constexpr int SLIDE_STEPS = 15;
constexpr int END_COUNTDOWN = -75;

// The name shown while it slides in: upright block letters.
const char* const NAME_UPRIGHT[NAME_HEIGHT] = {
    "#######                 ##               ###   ", "     ##                 ##                ##   ",
    "    ##   #####  ######  ## ###   #####    ##   ", "   ##   ##   ## ##   ## ###  ## ##   ##   ##   ",
    "  ##    ####### ##   ## ##   ## #######   ##   ", " ##     ##      ######  ##   ## ##        ##   ",
    "#######  #####  ##      ##   ##  #####    #### ", "                ##                             ",
};

// The name once it has stopped: slanted stroke letters.
const char* const NAME_SLANTED[NAME_HEIGHT] = {
    "     //////               //            ///    ", "        //  ////  /////  //      ////   //     ",
    "      //  //  // //  // /////  //  //  //      ", "    //   ////// //  // //  // //////  //       ",
    "   //    //     /////  //  // //      //       ", " //////  ////  //     //  //  ////   ////      ",
    "              //                               ", "                                               ",
};

}  // namespace

int splash() {
  LogManager& log_manager = LogManager::getInstance();
  log_manager.writeLog(10, "splash(): Started.");
  GameManager& game_manager = GameManager::getInstance();
  if (!game_manager.isStarted()) {
    log_manager.writeLog("splash(): Error! Cannot run splash screen until game manger is started.");
    return -1;
  }
  new Splash;
  game_manager.run();

  // A loop ended from outside (the window closed) leaves the splash objects
  // mid-way; the next loop would carry on their timeline, whose end sets game
  // over. Silence them now and let the next update delete them.
  WorldManager& world_manager = WorldManager::getInstance();
  ObjectList everything = world_manager.getAllObjects(true);
  ObjectListIterator li(&everything);
  for (li.first(); !li.isDone(); li.next()) {
    Object* p_o = li.currentObject();
    if (p_o->getType() == "Splash" || p_o->getType() == "SplashZephel") {
      p_o->setActive(false);
      world_manager.markForDelete(p_o);
    }
  }

  log_manager.writeLog(10, "splash(): Finished.");
  return 0;
}

Splash::Splash()
    : countdown(SLIDE_STEPS),
      p_sprite(drawnSprite(NAME_WIDTH, NAME_HEIGHT, GREEN, "splash", {NAME_UPRIGHT, NAME_SLANTED})) {
  Animation animation;
  animation.setSprite(p_sprite.get());
  animation.setSlowdownCount(-1);
  setUpSplashPart(*this, animation, "Splash");

  WorldManager& world_manager = WorldManager::getInstance();
  const Box view = world_manager.getView();
  const float half_width = getBox().getHorizontal() * 0.5f;
  setPosition(Vector(view.getCorner().getX() + view.getHorizontal() + half_width,
                     view.getCorner().getY() + view.getVertical() * 0.5f));
  // It covers the distance to the view's centre (and 11 cells more) in about
  // half a second of steps. A frame time below 2 would divide by zero.
  int steps = Config::getInstance().getFrameTime() / 2;
  if (steps < 1) steps = 1;
  setVelocity(Vector(-(half_width + view.getHorizontal() * 0.5f + 11) / static_cast<float>(steps), 0));
}

Splash::~Splash() = default;

int Splash::eventHandler(const Event* p_event) {
  if (const std::optional<int> ended = endSplashPart(*this, p_event, 0)) return *ended;
  if (p_event->getType() == STEP_EVENT) {
    countdown--;
    if (countdown == 0) {
      Animation animation = getAnimation();
      animation.setIndex(1);
      setAnimation(animation, false);
      setVelocity(Vector(0, 0));
      const Vector p = getPosition();
      new SplashZephel(Vector(p.getX() + 24, p.getY() + 1));
    } else if (countdown == END_COUNTDOWN) {
      WorldManager::getInstance().markForDelete(this);
    }
    return 1;
  }
  return 0;
}

int Splash::getCountdown() const { return countdown; }

}  // namespace zp
