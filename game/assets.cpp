/*
 * Loads every sprite and sound file under the labels the game looks them up by. These are the two
 * screens' pictures, the two cursor states, the shared "bin" picture, one picture per item
 * matching the item table's sprite labels, the drop, pickup and order sounds, and the title music.
 * The return values of the load calls are ignored.
 */
#include "assets.h"

#include <zephel/resources/ResourceManager.h>

void loadGameSprites() {
  zp::ResourceManager& resource_manager = zp::ResourceManager::getInstance();
  resource_manager.loadSprite("sprites/game-start.txt", "game-start");
  resource_manager.loadSprite("sprites/game-over.txt", "game-over");
  resource_manager.loadSprite("sprites/cursor-default.txt", "cursor-default");
  resource_manager.loadSprite("sprites/cursor-hover.txt", "cursor-hover");
  resource_manager.loadSprite("sprites/bin.txt", "bin");
  resource_manager.loadSprite("sprites/item-apple.txt", "item-apple");
  resource_manager.loadSprite("sprites/item-bread.txt", "item-bread");
  resource_manager.loadSprite("sprites/item-carrot.txt", "item-carrot");
  resource_manager.loadSprite("sprites/item-cheese.txt", "item-cheese");
  resource_manager.loadSprite("sprites/item-egg.txt", "item-egg");
  resource_manager.loadSprite("sprites/item-fish.txt", "item-fish");
  resource_manager.loadSprite("sprites/item-milk.txt", "item-milk");
}

void loadGameSounds() {
  zp::ResourceManager& resource_manager = zp::ResourceManager::getInstance();
  resource_manager.loadSound("sounds/drop-bag.wav", "drop-bag");
  resource_manager.loadSound("sounds/drop-empty.wav", "drop-empty");
  resource_manager.loadSound("sounds/order-fail.wav", "order-fail");
  resource_manager.loadSound("sounds/order-success.wav", "order-success");
  resource_manager.loadSound("sounds/pickup.wav", "pickup");
  // Music is streamed rather than decoded into memory, so it is loaded through loadMusic.
  resource_manager.loadMusic("sounds/main-music.wav", "main-music");
}
