// The room of hello: HARD walls around it and a partition with a doorway, a
// SOFT puddle on the floor, the hero's name below, and the view objects.
// buildRoom creates them all with new; the world manager owns them.
#pragma once

#include <zephel/zephel.h>

class Hero;

// A straight run of wall cells from (x, y), width by height cells, drawn as '#'.
class Wall : public zp::Object {
 public:
  Wall(int x, int y, int width, int height);
  int draw() override;

 private:
  int width;
  int height;
};

// Blocks nothing but reports every step into it; its sprite ripples.
class Puddle : public zp::Object {
 public:
  Puddle(int x, int y);
};

// The room's corners, in cells: the walls run along these rows and columns.
inline constexpr int ROOM_LEFT = 10;
inline constexpr int ROOM_TOP = 3;
inline constexpr int ROOM_RIGHT = 69;
inline constexpr int ROOM_BOTTOM = 20;
// The partition's column; its doorway is the rows below PARTITION_END.
inline constexpr int PARTITION_X = 45;
inline constexpr int PARTITION_END = 13;

// Loads the sprites and sounds from the working directory: 0, or -1 when a
// sprite could not be loaded (the resource manager logs why). Missing sounds
// only leave the game silent.
int loadHelloAssets();
// Creates the walls, the puddle, the name line, the hero and the view
// objects; the hero.
Hero* buildRoom();
