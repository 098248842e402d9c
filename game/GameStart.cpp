/*
 * Runs the title screen. P builds a play field through start(), Q asks the game manager to end,
 * and every keyboard event is reported as handled (1), even for other keys. start() creates the
 * drag controller, one bin per item, the bag, the order sheet, the HUD and finally the order
 * manager. It then pauses the title music and deactivates the screen until GameOver's destructor
 * wakes it.
 */
#include "GameStart.h"

#include <zephel/audio/Music.h>
#include <zephel/core/GameManager.h>
#include <zephel/events/EventKeyboard.h>
#include <zephel/graphics/DisplayManager.h>
#include <zephel/resources/ResourceManager.h>
#include "DragController.h"
#include "HUD.h"
#include "Item.h"
#include "ItemBin.h"
#include "OrderBag.h"
#include "OrderManager.h"
#include "OrderSheet.h"

GameStart::GameStart() : p_music(nullptr) {
  setType("GameStart");
  setSprite("game-start");
  setLocation(zp::CENTER_CENTER);
  registerInterest(zp::KEYBOARD_EVENT);
  p_music = zp::ResourceManager::getInstance().getMusic("main-music");
  // The music loops until start() pauses it.
  if (p_music != nullptr) p_music->play(true);
}

GameStart::~GameStart() = default;

int GameStart::eventHandler(const zp::Event* p_event) {
  if (p_event->getType() != zp::KEYBOARD_EVENT) return 0;
  const auto* p_keyboard = dynamic_cast<const zp::EventKeyboard*>(p_event);
  if (p_keyboard == nullptr) return 0;
  switch (p_keyboard->getKey()) {
    case zp::Keyboard::P:
      start();
      break;
    case zp::Keyboard::Q:
      zp::GameManager::getInstance().setGameOver(true);
      break;
    default:
      break;
  }
  return 1;
}

void GameStart::start() {
  new DragController;

  // Upper row of three bins, lower row of four, counted from the bottom.
  const float rows = static_cast<float>(zp::DisplayManager::getInstance().getRows());
  const zp::Vector bin_positions[ITEM_COUNT] = {
      {21.5f, rows - 8.5f}, {40, rows - 8.5f}, {58.5f, rows - 8.5f}, {12.5f, rows - 3.5f},
      {31, rows - 3.5f},    {49, rows - 3.5f}, {67.5f, rows - 3.5f},
  };
  // A bin's index is its Item value, so APPLE (0) takes the first upper-row slot and MILK (6) the
  // last lower-row slot.
  for (int item = 0; item < ITEM_COUNT; item++) {
    ItemBin* p_bin = new ItemBin(item);
    p_bin->setPosition(bin_positions[item]);
  }

  OrderBag* p_bag = new OrderBag;
  p_bag->setPosition(zp::Vector(40, 7));
  OrderSheet* p_sheet = new OrderSheet;
  p_sheet->setPosition(zp::Vector(13, 7));
  HUD* p_hud = new HUD;
  // Last, so that the bag and the sheet hear its first order.
  new OrderManager(p_hud);

  if (p_music != nullptr) p_music->pause();
  // While inactive, the screen stays in the world, so GameOver's destructor can find it and wake
  // it.
  setActive(false);
}

int GameStart::draw() { return Object::draw(); }

zp::Music* GameStart::getMusic() const { return p_music; }
