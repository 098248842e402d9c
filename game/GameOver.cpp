/*
 * Ends a lost game and returns to the title. The constructor marks every object except GameStart
 * and GameOver instances for deletion. eventHandler counts GAME_OVER_STEPS step events and then
 * marks this screen for deletion too. The destructor reactivates the first GameStart it finds and
 * loops that screen's music again. The score shown is whatever setScore last stored.
 */
#include "GameOver.h"

#include <string>

#include <zephel/audio/Music.h>
#include <zephel/core/ObjectList.h>
#include <zephel/core/ObjectListIterator.h>
#include <zephel/events/EventStep.h>
#include <zephel/graphics/DisplayManager.h>
#include <zephel/world/WorldManager.h>
#include "GameStart.h"

GameOver::GameOver() : score(0), time_to_live(GAME_OVER_STEPS) {
  setType("GameOver");
  setSprite("game-over");
  setLocation(zp::CENTER_CENTER);
  registerInterest(zp::STEP_EVENT);

  zp::WorldManager& world_manager = zp::WorldManager::getInstance();
  zp::ObjectList everything = world_manager.getAllObjects(true);
  zp::ObjectListIterator li(&everything);
  for (li.first(); !li.isDone(); li.next()) {
    zp::Object* p_o = li.currentObject();
    // The whole play field goes, the order manager and HUD included; the title screen is kept so
    // it can be woken later.
    if (p_o->getType() != "GameStart" && p_o->getType() != "GameOver") world_manager.markForDelete(p_o);
  }
}

GameOver::~GameOver() {
  zp::ObjectList everything = zp::WorldManager::getInstance().getAllObjects(true);
  zp::ObjectListIterator li(&everything);
  for (li.first(); !li.isDone(); li.next()) {
    zp::Object* p_o = li.currentObject();
    if (p_o->getType() != "GameStart") continue;
    p_o->setActive(true);
    auto* p_start = dynamic_cast<GameStart*>(p_o);
    // The title screen is reactivated even when its music never loaded; only the first GameStart
    // found is handled.
    if (p_start != nullptr && p_start->getMusic() != nullptr) p_start->getMusic()->play(true);
    break;
  }
}

int GameOver::eventHandler(const zp::Event* p_event) {
  if (p_event->getType() != zp::STEP_EVENT) return 0;
  time_to_live--;
  if (time_to_live <= 0) zp::WorldManager::getInstance().markForDelete(this);
  return 1;
}

int GameOver::draw() {
  Object::draw();
  zp::DisplayManager& display_manager = zp::DisplayManager::getInstance();
  const float columns = static_cast<float>(display_manager.getColumns());
  const float rows = static_cast<float>(display_manager.getRows());
  // The score is centred five rows below the middle of the window.
  display_manager.drawText(zp::Vector(columns * 0.5f, rows * 0.5f + 5), "SCORE: " + std::to_string(score),
                           zp::ALIGN_CENTER, zp::WHITE);
  return 0;
}

void GameOver::setScore(int new_score) { score = new_score; }
int GameOver::getScore() const { return score; }
int GameOver::getTimeToLive() const { return time_to_live; }
