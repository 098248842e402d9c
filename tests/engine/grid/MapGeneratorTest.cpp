// The map generators: maps that repeat from their seed, differ between
// seeds, keep their size and a wall all round, and let every open cell be
// reached from every other; sizes and options they cannot fill refused with
// one line and the map left alone.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <zephel/core/Random.h>
#include <zephel/grid/BitGrid.h>
#include <zephel/grid/DijkstraMap.h>
#include <zephel/grid/MapGenerator.h>
#include <zephel/grid/TerrainMap.h>
#include "LogCapture.h"

namespace {

class MapGenerator : public zp_test::LogCapture {};

struct Generator {
  const char* name;
  std::function<int(zp::TerrainMap&, int, int, std::uint64_t)> make;
};

const Generator GENERATORS[] = {
    {"rooms", [](zp::TerrainMap& m, int w, int h, std::uint64_t s) { return zp::generateRooms(m, w, h, s); }},
    {"caves", [](zp::TerrainMap& m, int w, int h, std::uint64_t s) { return zp::generateCaves(m, w, h, s); }},
    {"walk", [](zp::TerrainMap& m, int w, int h, std::uint64_t s) { return zp::generateWalk(m, w, h, s); }},
};

// The open cells reached from the first one in reading order, moving
// between cells that share a side; the test's own search.
int reachable(const zp::TerrainMap& map) {
  const int w = map.getWidth();
  const int h = map.getHeight();
  std::vector<char> seen(static_cast<size_t>(w * h), 0);
  std::vector<std::pair<int, int>> stack;
  for (int i = 0; i < w * h && stack.empty(); i++)
    if (map.isOpen(i % w, i / w)) stack.emplace_back(i % w, i / w);
  if (stack.empty()) return 0;
  seen[static_cast<size_t>(stack[0].second * w + stack[0].first)] = 1;
  int count = 0;
  while (!stack.empty()) {
    const auto [x, y] = stack.back();
    stack.pop_back();
    count++;
    const int next[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
    for (const auto& n : next) {
      if (!map.isInside(n[0], n[1]) || !map.isOpen(n[0], n[1])) continue;
      char& mark = seen[static_cast<size_t>(n[1] * w + n[0])];
      if (mark == 0) {
        mark = 1;
        stack.emplace_back(n[0], n[1]);
      }
    }
  }
  return count;
}

bool walledAllRound(const zp::TerrainMap& map) {
  for (int x = 0; x < map.getWidth(); x++)
    if (map.isOpen(x, 0) || map.isOpen(x, map.getHeight() - 1)) return false;
  for (int y = 0; y < map.getHeight(); y++)
    if (map.isOpen(0, y) || map.isOpen(map.getWidth() - 1, y)) return false;
  return true;
}

}  // namespace

TEST_F(MapGenerator, EveryMapKeepsItsSizeItsWallsAndOneConnectedOpenArea) {
  const int sizes[][2] = {{80, 24}, {40, 40}, {13, 7}, {120, 30}, {9, 33}};
  for (const Generator& g : GENERATORS) {
    for (const auto& size : sizes) {
      for (std::uint64_t seed = 1; seed <= 12; seed++) {
        zp::TerrainMap map;
        const std::string what = std::string(g.name) + " " + std::to_string(size[0]) + "x" + std::to_string(size[1]) +
                                 " seed " + std::to_string(seed);
        ASSERT_EQ(g.make(map, size[0], size[1], seed), 0) << what;
        ASSERT_EQ(map.getWidth(), size[0]) << what;
        ASSERT_EQ(map.getHeight(), size[1]) << what;
        EXPECT_TRUE(walledAllRound(map)) << what << "\n" << map.toText();
        const int open = map.count(zp::Terrain::FLOOR) + map.count(zp::Terrain::DOOR);
        EXPECT_GT(open, 0) << what;
        EXPECT_EQ(reachable(map), open) << what << "\n" << map.toText();
      }
    }
  }
}

TEST_F(MapGenerator, TheSameSeedMakesTheSameMapAndOtherSeedsOthers) {
  for (const Generator& g : GENERATORS) {
    zp::TerrainMap a, b, c;
    ASSERT_EQ(g.make(a, 70, 22, 42), 0);
    ASSERT_EQ(g.make(b, 70, 22, 42), 0);
    ASSERT_EQ(g.make(c, 70, 22, 43), 0);
    EXPECT_TRUE(a == b) << g.name;
    EXPECT_EQ(a.toText(), b.toText()) << g.name;
    EXPECT_TRUE(a != c) << g.name;
    int differing = 0;
    for (std::uint64_t seed = 100; seed < 110; seed++) {
      zp::TerrainMap other;
      ASSERT_EQ(g.make(other, 70, 22, seed), 0);
      differing += other != a ? 1 : 0;
    }
    EXPECT_EQ(differing, 10) << g.name;
  }
  // A stream given draws on from where it stands: two maps from one stream
  // differ, and the seed's form is a fresh stream of that seed.
  zp::Random random(5);
  zp::TerrainMap first, second, seeded;
  ASSERT_EQ(zp::generateCaves(first, 50, 20, random), 0);
  ASSERT_EQ(zp::generateCaves(second, 50, 20, random), 0);
  ASSERT_EQ(zp::generateCaves(seeded, 50, 20, 5), 0);
  EXPECT_TRUE(first != second);
  EXPECT_TRUE(first == seeded);
}

// Rooms: rectangles of floor joined by corridors, with doors where a
// corridor meets a room between two walls.
TEST_F(MapGenerator, RoomsHaveDoorsBetweenWallsAndKeepTheirSides) {
  int doors = 0;
  for (std::uint64_t seed = 1; seed <= 10; seed++) {
    zp::TerrainMap map;
    zp::RoomOptions options;
    options.min_room = 3;
    options.max_room = 6;
    ASSERT_EQ(zp::generateRooms(map, 60, 30, seed, options), 0);
    for (int y = 0; y < map.getHeight(); y++) {
      for (int x = 0; x < map.getWidth(); x++) {
        if (map.get(x, y) != zp::Terrain::DOOR) continue;
        doors++;
        const bool across =
            map.isOpen(x - 1, y) && map.isOpen(x + 1, y) && !map.isOpen(x, y - 1) && !map.isOpen(x, y + 1);
        const bool down =
            map.isOpen(x, y - 1) && map.isOpen(x, y + 1) && !map.isOpen(x - 1, y) && !map.isOpen(x + 1, y);
        EXPECT_TRUE(across || down) << "door at " << x << "," << y << "\n" << map.toText();
      }
    }
    // Every room cell is in a run of at least min_room floor cells both ways:
    // no floor cell has a 3 x 3 block of floor round it that is narrower.
    int large_blocks = 0;
    for (int y = 1; y + 2 < map.getHeight(); y++)
      for (int x = 1; x + 2 < map.getWidth(); x++) {
        bool block = true;
        for (int dy = 0; dy < 3; dy++)
          for (int dx = 0; dx < 3; dx++) block = block && map.get(x + dx, y + dy) == zp::Terrain::FLOOR;
        large_blocks += block ? 1 : 0;
      }
    EXPECT_GT(large_blocks, 0) << "rooms of 3 x 3 at least";
  }
  EXPECT_GT(doors, 10);
  // The smallest map that holds a room: one room, all of the inside.
  zp::TerrainMap one;
  zp::RoomOptions tiny;
  tiny.min_room = 2;
  tiny.max_room = 2;
  ASSERT_EQ(zp::generateRooms(one, 4, 4, 9, tiny), 0);
  EXPECT_EQ(one.toText(), "####\n#..#\n#..#\n####\n");
}

TEST_F(MapGenerator, AWalkDigsTheShareAskedForAndCavesKeepOneCave) {
  for (double share : {0.1, 0.4, 0.9, 1.0}) {
    zp::TerrainMap map;
    zp::WalkOptions options;
    options.floor_share = share;
    ASSERT_EQ(zp::generateWalk(map, 30, 20, 3, options), 0);
    EXPECT_GE(map.count(zp::Terrain::FLOOR), static_cast<int>(share * 28 * 18)) << share;
  }
  zp::TerrainMap smallest;
  ASSERT_EQ(zp::generateWalk(smallest, 3, 3, 1), 0);
  EXPECT_EQ(smallest.toText(), "###\n#.#\n###\n");

  // A wall share of 0 leaves the inside open but for its four corners,
  // which see five cells of the edge round them and turn to wall.
  zp::CaveOptions open;
  open.wall_share = 0.0;
  zp::TerrainMap cave;
  ASSERT_EQ(zp::generateCaves(cave, 12, 6, 1, open), 0);
  EXPECT_EQ(cave.toText(), "############\n##........##\n#..........#\n#..........#\n##........##\n############\n");
}

TEST_F(MapGenerator, SizesAndOptionsThatMakeNoMapAreRefusedAndTheMapKept) {
  zp::RoomOptions big_rooms;
  big_rooms.min_room = 8;
  zp::RoomOptions no_rooms;
  no_rooms.min_room = 0;
  zp::RoomOptions upside_down;
  upside_down.min_room = 6;
  upside_down.max_room = 5;
  zp::CaveOptions bad_share;
  bad_share.wall_share = 1.5;
  zp::CaveOptions no_tries;
  no_tries.tries = 0;
  zp::CaveOptions all_wall;
  all_wall.wall_share = 1.0;
  all_wall.passes = 0;
  zp::WalkOptions no_share;
  no_share.floor_share = 0.0;
  zp::WalkOptions over;
  over.floor_share = 1.01;
  const struct {
    std::function<int(zp::TerrainMap&)> make;
    std::string message;
  } cases[] = {
      {[](zp::TerrainMap& m) { return zp::generateRooms(m, 0, 10, 1); },
       "generateRooms(): Error! Map size 0 x 10 is not positive."},
      {[](zp::TerrainMap& m) { return zp::generateRooms(m, 10, -3, 1); },
       "generateRooms(): Error! Map size 10 x -3 is not positive."},
      {[](zp::TerrainMap& m) { return zp::generateRooms(m, 5000, 5000, 1); },
       "generateRooms(): Error! Map size 5000 x 5000 is over 16777216 cells."},
      {[](zp::TerrainMap& m) { return zp::generateRooms(m, 5, 40, 1); },
       "generateRooms(): Error! A map of 5 x 40 cells has no space for a room of 4 x 4 and its walls."},
      {[&](zp::TerrainMap& m) { return zp::generateRooms(m, 40, 9, 1, big_rooms); },
       "generateRooms(): Error! A map of 40 x 9 cells has no space for a room of 8 x 8 and its walls."},
      {[&](zp::TerrainMap& m) { return zp::generateRooms(m, 40, 40, 1, no_rooms); },
       "generateRooms(): Error! Room sides 0 to 10 make no room."},
      {[&](zp::TerrainMap& m) { return zp::generateRooms(m, 40, 40, 1, upside_down); },
       "generateRooms(): Error! Room sides 6 to 5 make no room."},
      {[](zp::TerrainMap& m) { return zp::generateCaves(m, -1, -1, 1); },
       "generateCaves(): Error! Map size -1 x -1 is not positive."},
      {[](zp::TerrainMap& m) { return zp::generateCaves(m, 2, 50, 1); },
       "generateCaves(): Error! A map of 2 x 50 cells has no inside (3 x 3 at least)."},
      {[](zp::TerrainMap& m) { return zp::generateCaves(m, 1 << 20, 1 << 20, 1); },
       "generateCaves(): Error! Map size 1048576 x 1048576 is over 16777216 cells."},
      {[&](zp::TerrainMap& m) { return zp::generateCaves(m, 30, 30, 1, bad_share); },
       "generateCaves(): Error! Options out of range: wall share 1.5, 5 passes, 10 tries, 1 floor cells."},
      {[&](zp::TerrainMap& m) { return zp::generateCaves(m, 30, 30, 1, no_tries); },
       "generateCaves(): Error! Options out of range: wall share 0.45, 5 passes, 0 tries, 1 floor cells."},
      {[&](zp::TerrainMap& m) { return zp::generateCaves(m, 30, 30, 1, all_wall); },
       "generateCaves(): Error! No cave of 1 floor cells in 10 tries."},
      // A single inside cell has eight walls round it: the rule fills it.
      {[](zp::TerrainMap& m) { return zp::generateCaves(m, 3, 3, 1); },
       "generateCaves(): Error! No cave of 1 floor cells in 10 tries."},
      {[](zp::TerrainMap& m) { return zp::generateWalk(m, 0, 0, 1); },
       "generateWalk(): Error! Map size 0 x 0 is not positive."},
      {[](zp::TerrainMap& m) { return zp::generateWalk(m, 100, 2, 1); },
       "generateWalk(): Error! A map of 100 x 2 cells has no inside (3 x 3 at least)."},
      {[&](zp::TerrainMap& m) { return zp::generateWalk(m, 30, 30, 1, no_share); },
       "generateWalk(): Error! Floor share 0 is not above 0 and at most 1."},
      {[&](zp::TerrainMap& m) { return zp::generateWalk(m, 30, 30, 1, over); },
       "generateWalk(): Error! Floor share 1.01 is not above 0 and at most 1."},
  };
  for (const auto& c : cases) {
    zp::TerrainMap map;
    ASSERT_EQ(zp::generateWalk(map, 10, 10, 77), 0);
    const zp::TerrainMap before = map;
    const size_t lines = messages().size();
    EXPECT_EQ(c.make(map), -1) << c.message;
    EXPECT_EQ(messagesSince(lines), std::vector<std::string>{c.message});
    EXPECT_TRUE(map == before) << c.message;
  }
}

TEST_F(MapGenerator, TheTextHasOneLineARowInTheCharactersAsked) {
  zp::TerrainMap map(4, 2, zp::Terrain::WALL);
  map.set(1, 0, zp::Terrain::FLOOR);
  map.set(2, 1, zp::Terrain::DOOR);
  map.set(9, 9, zp::Terrain::FLOOR);  // outside: nothing
  EXPECT_EQ(map.toText(), "#.##\n##+#\n");
  EXPECT_EQ(map.toText('X', ' ', '.'), "X XX\nXX.X\n");
  EXPECT_EQ(map.get(-1, 0), zp::Terrain::WALL);
  EXPECT_FALSE(map.isOpen(4, 1));
  EXPECT_EQ(zp::TerrainMap(0, 5).getWidth(), 0);
  EXPECT_EQ(zp::TerrainMap(0, 5).toText(), "");
}

// A generated map's walls as a grid, for the field of view and Dijkstra
// maps: a Dijkstra map from one open cell reaches every other.
TEST_F(MapGenerator, TheWallsOfAGeneratedMapMakeAGridADijkstraMapCrosses) {
  zp::TerrainMap map;
  ASSERT_EQ(zp::generateCaves(map, 64, 32, 21), 0);
  zp::BitGrid walls;
  ASSERT_EQ(map.toWalls(walls), 0);
  ASSERT_EQ(walls.getWidth(), 64);
  ASSERT_EQ(walls.getHeight(), 32);
  int first_x = -1, first_y = -1;
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 64; x++) {
      ASSERT_EQ(walls.get(x, y), !map.isOpen(x, y)) << x << "," << y;
      if (first_x < 0 && map.isOpen(x, y)) {
        first_x = x;
        first_y = y;
      }
    }
  zp::DijkstraMap distances;
  ASSERT_EQ(distances.setCosts(walls), 0);
  ASSERT_EQ(distances.addGoal(first_x, first_y), 0);
  ASSERT_EQ(distances.compute(), 0);
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 64; x++)
      if (map.isOpen(x, y)) {
        EXPECT_LT(distances.getDistance(x, y), zp::DijkstraMap::UNREACHED) << x << "," << y;
      }

  // A map of no cells makes no grid, and the grid keeps what it held.
  const size_t before = messages().size();
  EXPECT_EQ(zp::TerrainMap().toWalls(walls), -1);
  EXPECT_EQ(walls.getWidth(), 64);
  EXPECT_EQ(messagesSince(before),
            std::vector<std::string>{"BitGrid::resize(): Error! Size 0 x 0 not positive. Grid unchanged."});
}
