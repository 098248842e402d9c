/*
 * Defines the room's walls and puddle, loads their assets and builds the room. main runs
 * loadHelloAssets before buildRoom, so the sprite labels the puddle and hero name are loaded.
 * buildRoom then creates every object with new.
 */
#include "Room.h"

#include "Hero.h"
#include "NameTag.h"

Wall::Wall(int x, int y, int new_width, int new_height) : width(new_width), height(new_height) {
  setType("Wall");
  setPosition(zp::Vector(static_cast<float>(x), static_cast<float>(y)));
  // Box edges belong to the box, so a box the full size of its cells would
  // touch the next cell's: a hair smaller, an object may stand beside the wall.
  setBox(zp::Box(zp::Vector(-0.5f, -0.5f), width - 0.01f, height - 0.01f));
}

int Wall::draw() {
  zp::DisplayManager& display = zp::DisplayManager::getInstance();
  zp::Vector corner = getPosition();
  for (int dy = 0; dy < height; dy++)
    for (int dx = 0; dx < width; dx++)
      display.drawCharacter(corner + zp::Vector(static_cast<float>(dx), static_cast<float>(dy)), '#', zp::CYAN);
  return 0;
}

Puddle::Puddle(int x, int y) {
  setType("Puddle");
  setSprite("puddle");
  // The box is five cells wide around the position's cell. At (30, 15) it spans x 27.5 to 32.49,
  // which covers columns 28 to 32.
  setBox(zp::Box(zp::Vector(-2.5f, -0.5f), 4.99f, 0.99f));
  setSolidness(zp::SOFT);
  setAltitude(1);
  setPosition(zp::Vector(static_cast<float>(x), static_cast<float>(y)));
}

int loadHelloAssets() {
  zp::ResourceManager& resources = zp::ResourceManager::getInstance();
  if (resources.loadSprite("sprites/hero.txt", "hero") != 0) return -1;
  if (resources.loadSprite("sprites/puddle.txt", "puddle") != 0) return -1;
  resources.loadSound("sounds/bump.wav", "bump");
  resources.loadSound("sounds/splash.wav", "splash");
  return 0;
}

Hero* buildRoom() {
  const int width = ROOM_RIGHT - ROOM_LEFT + 1;
  const int height = ROOM_BOTTOM - ROOM_TOP + 1;
  // The top and bottom walls take the full width, 69 - 10 + 1 = 60 cells. The side walls skip the
  // two corner rows, 20 - 3 + 1 - 2 = 16 cells.
  new Wall(ROOM_LEFT, ROOM_TOP, width, 1);
  new Wall(ROOM_LEFT, ROOM_BOTTOM, width, 1);
  new Wall(ROOM_LEFT, ROOM_TOP + 1, 1, height - 2);
  new Wall(ROOM_RIGHT, ROOM_TOP + 1, 1, height - 2);
  // The partition is 13 - 3 = 10 cells, rows 4 to 13. Rows 14 to 19 are left open as the doorway.
  new Wall(PARTITION_X, ROOM_TOP + 1, 1, PARTITION_END - ROOM_TOP);
  new Puddle(30, 15);
  new NameTag;

  zp::ViewObject* p_steps = new zp::ViewObject;
  p_steps->setViewString(STEPS_LABEL);
  p_steps->setLocation(zp::TOP_LEFT);
  p_steps->setColor(zp::YELLOW);

  zp::ViewObject* p_help = new zp::ViewObject;
  p_help->setViewString("Arrows walk - Escape quits");
  p_help->setDrawValue(false);
  p_help->setBorder(false);
  p_help->setLocation(zp::BOTTOM_CENTER);

  return new Hero;
}
