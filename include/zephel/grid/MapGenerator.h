/// \file
/// Map generators: rooms joined by corridors, caves, and a drunkard's walk.
/// Each fills a TerrainMap from a random stream (or a seed): the same seed
/// and size make the same map on every machine. Every map they make has
/// walls all around its edge and every open cell (floor or door) reachable
/// from every other, moving between cells that share a side. A size they
/// cannot fill is refused with one log line, and the map is left as it was:
/// \code
/// zp::TerrainMap map;
/// if (zp::generateCaves(map, 80, 22, 7) != 0) return -1;  // seed 7: the same caves every time
/// zp::TextMap level;
/// level.parse(map.toText(), legend);                      // walls and spawn points, as from a file
/// \endcode
#pragma once

#include <cstdint>

#include <zephel/core/Random.h>
#include <zephel/grid/TerrainMap.h>

namespace zp {

/// How generateRooms lays its rooms out.
struct RoomOptions {
  /// The smallest side of a room, in floor cells (at least 1).
  int min_room = 4;
  /// The largest side of a room; an area larger than this plus its walls is
  /// split further. Not below min_room.
  int max_room = 10;
};

/// How generateCaves grows its caves.
struct CaveOptions {
  /// The share of the inside first made wall, from 0 to 1.
  double wall_share = 0.45;
  /// Passes of the smoothing rule: a cell becomes wall with 5 or more wall
  /// neighbours of 8, floor with 3 or fewer.
  int passes = 5;
  /// Times the caves are grown again (drawing on from the stream) when none
  /// is left with as many cells as min_floor.
  int tries = 10;
  /// The fewest floor cells of the one cave kept.
  int min_floor = 1;
};

/// How generateWalk walks.
struct WalkOptions {
  /// The share of the inside to be dug out, above 0 and at most 1.
  double floor_share = 0.4;
};

/// Rooms in a binary space partition, joined by corridors of one cell: the
/// area is cut in two again and again until the parts hold one room each,
/// and the rooms of the two halves of every cut are joined. A door "+"
/// stands where a corridor enters a room between walls. 0; -1, the map
/// unchanged, with one of:
/// "generateRooms(): Error! Map size %d x %d is not positive.",
/// "generateRooms(): Error! Map size %d x %d is over %d cells.",
/// "generateRooms(): Error! Room sides %d to %d make no room."
/// (min_room below 1 or max_room below min_room),
/// "generateRooms(): Error! A map of %d x %d cells has no space for a room of %d x %d and its walls.",
/// "generateRooms(): Error! No memory for a map of %d x %d cells.".
int generateRooms(TerrainMap& map, int width, int height, Random& random, const RoomOptions& options = RoomOptions());
/// The same, from a stream seeded with the seed.
int generateRooms(TerrainMap& map, int width, int height, std::uint64_t seed,
                  const RoomOptions& options = RoomOptions());

/// Caves grown by a cellular automaton from random rock; only the largest
/// cave is kept, the others filled with wall. 0; -1, the map unchanged, with
/// one of:
/// "generateCaves(): Error! Map size %d x %d is not positive.",
/// "generateCaves(): Error! Map size %d x %d is over %d cells.",
/// "generateCaves(): Error! A map of %d x %d cells has no inside (3 x 3 at least).",
/// "generateCaves(): Error! Options out of range: wall share %g, %d passes, %d tries, %d floor cells.",
/// "generateCaves(): Error! No cave of %d floor cells in %d tries.",
/// "generateCaves(): Error! No memory for a map of %d x %d cells.".
int generateCaves(TerrainMap& map, int width, int height, Random& random, const CaveOptions& options = CaveOptions());
/// The same, from a stream seeded with the seed.
int generateCaves(TerrainMap& map, int width, int height, std::uint64_t seed,
                  const CaveOptions& options = CaveOptions());

/// A drunkard's walk: from the middle, random steps to the four neighbours
/// dig floor until the share asked for is dug (or a walk 100 times as long
/// as the inside has cells has ended, which keeps what it dug). 0; -1, the
/// map unchanged, with one of:
/// "generateWalk(): Error! Map size %d x %d is not positive.",
/// "generateWalk(): Error! Map size %d x %d is over %d cells.",
/// "generateWalk(): Error! A map of %d x %d cells has no inside (3 x 3 at least).",
/// "generateWalk(): Error! Floor share %g is not above 0 and at most 1.".
int generateWalk(TerrainMap& map, int width, int height, Random& random, const WalkOptions& options = WalkOptions());
/// The same, from a stream seeded with the seed.
int generateWalk(TerrainMap& map, int width, int height, std::uint64_t seed,
                 const WalkOptions& options = WalkOptions());

}  // namespace zp
