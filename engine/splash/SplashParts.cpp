/*
 * Builds the splash sprites from rows of text and gives the two splash objects their shared set-up
 * and ending check. Each object's handler calls endSplashPart first, and only runs its own step
 * timeline when that returns empty.
 */
#include "splash/SplashParts.h"

#include <zephel/events/EventKeyboard.h>
#include <zephel/events/EventStep.h>
#include <zephel/graphics/Animation.h>
#include <zephel/graphics/Frame.h>
#include <zephel/graphics/Sprite.h>
#include <zephel/loop/GameManager.h>
#include <zephel/world/Object.h>
#include <zephel/world/WorldManager.h>

namespace zp {

std::unique_ptr<Sprite> drawnSprite(int width, int height, Color color, const std::string& label,
                                    std::initializer_list<const char* const*> drawings) {
  auto p_sprite = std::make_unique<Sprite>(static_cast<int>(drawings.size()));
  p_sprite->setWidth(width);
  p_sprite->setHeight(height);
  p_sprite->setColor(color);
  p_sprite->setLabel(label);
  for (const char* const* rows : drawings) {
    std::string data;
    // Rows are joined with no separator, so each row must be exactly width characters: 11 by 7
    // gives 77.
    for (int i = 0; i < height; i++) data += rows[i];
    p_sprite->addFrame(Frame(width, height, data));
  }
  return p_sprite;
}

void setUpSplashPart(Object& object, const Animation& animation, const std::string& type) {
  object.setAnimation(animation, true);
  object.setType(type);
  object.setSolidness(SPECTRAL);
  object.registerInterest(STEP_EVENT);
  object.registerInterest(KEYBOARD_EVENT);
}

std::optional<int> endSplashPart(Object& object, const Event* p_event, int key_result) {
  GameManager& game_manager = GameManager::getInstance();
  // This is checked before the event type, so any event after an outside game over ends the part
  // with 0, whatever key_result is.
  if (game_manager.getGameOver()) {
    WorldManager::getInstance().markForDelete(&object);
    return 0;
  }
  if (p_event->getType() != KEYBOARD_EVENT) return std::nullopt;
  // The other part then ends itself on its next event through the check above.
  game_manager.setGameOver(true);
  WorldManager::getInstance().markForDelete(&object);
  return key_result;
}

}  // namespace zp
