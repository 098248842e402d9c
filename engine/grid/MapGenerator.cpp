#include <zephel/grid/MapGenerator.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include <zephel/core/LogManager.h>

namespace zp {

namespace {

// The four neighbours that share a side, and the eight around a cell.
const int SIDE_X[4] = {1, -1, 0, 0};
const int SIDE_Y[4] = {0, 0, 1, -1};

bool sizeTooLarge(int width, int height) {
  return static_cast<long long>(width) * static_cast<long long>(height) > MAX_MAP_CELLS;
}

struct Rect {
  int x;
  int y;
  int w;
  int h;
};

// One part of the partition: a leaf holds a room, an inner part its two
// halves; the rooms under a part are rooms[first_room] to rooms[end_room - 1].
struct Part {
  Rect area;
  int first_room;
  int end_room;
};

class RoomBuilder {
 public:
  RoomBuilder(TerrainMap& new_map, Random& new_random, const RoomOptions& new_options)
      : map(new_map),
        random(new_random),
        options(new_options),
        min_leaf(new_options.min_room + 2),
        room_of(static_cast<size_t>(new_map.getWidth()) * static_cast<size_t>(new_map.getHeight()), -1) {}

  void build() {
    divide(Rect{0, 0, map.getWidth(), map.getHeight()});
    placeDoors();
  }

 private:
  // Splits the area while it is larger than a room and its walls, places a
  // room in each leaf, and joins the rooms of the two halves of each cut.
  // The depth is that of the cuts: at most twice log2 of the map's side.
  Part divide(Rect area) {
    const int max_leaf = options.max_room + 2;
    const bool cut_across = area.w >= 2 * min_leaf;
    const bool cut_down = area.h >= 2 * min_leaf;
    const bool too_big = area.w > max_leaf || area.h > max_leaf;
    if (!too_big || (!cut_across && !cut_down)) return Part{area, placeRoom(area), static_cast<int>(rooms.size())};

    // Long parts are cut across their length, so that rooms stay squarish.
    bool vertical_cut;
    if (!cut_down)
      vertical_cut = true;
    else if (!cut_across)
      vertical_cut = false;
    else if (area.w * 4 > area.h * 5)
      vertical_cut = true;
    else if (area.h * 4 > area.w * 5)
      vertical_cut = false;
    else
      vertical_cut = random.chance(0.5);

    Rect first = area, second = area;
    if (vertical_cut) {
      const int cut = random.between(min_leaf, area.w - min_leaf);
      first.w = cut;
      second.x = area.x + cut;
      second.w = area.w - cut;
    } else {
      const int cut = random.between(min_leaf, area.h - min_leaf);
      first.h = cut;
      second.y = area.y + cut;
      second.h = area.h - cut;
    }
    const Part a = divide(first);
    const Part b = divide(second);
    join(nearestRoom(a, centre(second)), nearestRoom(b, centre(first)));
    return Part{area, a.first_room, b.end_room};
  }

  // A room at least one cell inside every side of the leaf: rooms of
  // neighbouring leaves never touch, and the map's edge stays wall.
  int placeRoom(Rect leaf) {
    const int w = random.between(options.min_room, std::min(options.max_room, leaf.w - 2));
    const int h = random.between(options.min_room, std::min(options.max_room, leaf.h - 2));
    const int x = leaf.x + random.between(1, leaf.w - w - 1);
    const int y = leaf.y + random.between(1, leaf.h - h - 1);
    const int index = static_cast<int>(rooms.size());
    rooms.push_back(Rect{x, y, w, h});
    for (int cy = y; cy < y + h; cy++) {
      for (int cx = x; cx < x + w; cx++) {
        map.set(cx, cy, Terrain::FLOOR);
        room_of[cellIndex(cx, cy)] = index;
      }
    }
    return index;
  }

  static std::pair<int, int> centre(Rect r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

  // The room under the part whose centre is nearest the point: corridors
  // run between the rooms that face each other across a cut.
  int nearestRoom(const Part& part, std::pair<int, int> point) const {
    int best = part.first_room;
    long long best_distance = -1;
    for (int i = part.first_room; i < part.end_room; i++) {
      const auto c = centre(rooms[static_cast<size_t>(i)]);
      const long long dx = c.first - point.first;
      const long long dy = c.second - point.second;
      const long long d = dx * dx + dy * dy;
      if (best_distance < 0 || d < best_distance) {
        best = i;
        best_distance = d;
      }
    }
    return best;
  }

  // An L-shaped corridor between a random cell of each room, its bend
  // either way round.
  void join(int room_a, int room_b) {
    const Rect a = rooms[static_cast<size_t>(room_a)];
    const Rect b = rooms[static_cast<size_t>(room_b)];
    const int ax = random.between(a.x, a.x + a.w - 1);
    const int ay = random.between(a.y, a.y + a.h - 1);
    const int bx = random.between(b.x, b.x + b.w - 1);
    const int by = random.between(b.y, b.y + b.h - 1);
    if (random.chance(0.5)) {
      digAcross(ax, bx, ay);
      digDown(ay, by, bx);
    } else {
      digDown(ay, by, ax);
      digAcross(ax, bx, by);
    }
  }

  void digAcross(int x1, int x2, int y) {
    for (int x = std::min(x1, x2); x <= std::max(x1, x2); x++) map.set(x, y, Terrain::FLOOR);
  }

  void digDown(int y1, int y2, int x) {
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); y++) map.set(x, y, Terrain::FLOOR);
  }

  // A corridor cell with a room on one side, open ground on the other and
  // walls on both the other sides is a doorway.
  void placeDoors() {
    std::vector<std::pair<int, int>> doors;
    for (int y = 1; y < map.getHeight() - 1; y++) {
      for (int x = 1; x < map.getWidth() - 1; x++) {
        if (map.get(x, y) != Terrain::FLOOR || room_of[cellIndex(x, y)] >= 0) continue;
        const bool across = map.isOpen(x - 1, y) && map.isOpen(x + 1, y) && !map.isOpen(x, y - 1) &&
                            !map.isOpen(x, y + 1) && (inRoom(x - 1, y) || inRoom(x + 1, y));
        const bool down = map.isOpen(x, y - 1) && map.isOpen(x, y + 1) && !map.isOpen(x - 1, y) &&
                          !map.isOpen(x + 1, y) && (inRoom(x, y - 1) || inRoom(x, y + 1));
        if (across || down) doors.emplace_back(x, y);
      }
    }
    for (const auto& door : doors) map.set(door.first, door.second, Terrain::DOOR);
  }

  bool inRoom(int x, int y) const { return map.isInside(x, y) && room_of[cellIndex(x, y)] >= 0; }

  size_t cellIndex(int x, int y) const {
    return static_cast<size_t>(y) * static_cast<size_t>(map.getWidth()) + static_cast<size_t>(x);
  }

  TerrainMap& map;
  Random& random;
  const RoomOptions& options;
  const int min_leaf;
  std::vector<Rect> rooms;
  std::vector<int> room_of;
};

// Labels the open areas (cells joined by their sides) and fills every one
// but the largest with wall; the size of the one kept.
int keepLargestArea(TerrainMap& map) {
  const int width = map.getWidth();
  const int height = map.getHeight();
  std::vector<int> label(static_cast<size_t>(width) * static_cast<size_t>(height), -1);
  std::vector<int> sizes;
  std::vector<int> queue;
  for (int start = 0; start < width * height; start++) {
    if (label[static_cast<size_t>(start)] >= 0 || !map.isOpen(start % width, start / width)) continue;
    const int area = static_cast<int>(sizes.size());
    queue.assign(1, start);
    label[static_cast<size_t>(start)] = area;
    for (size_t head = 0; head < queue.size(); head++) {
      const int x = queue[head] % width;
      const int y = queue[head] / width;
      for (int k = 0; k < 4; k++) {
        const int nx = x + SIDE_X[k];
        const int ny = y + SIDE_Y[k];
        if (!map.isOpen(nx, ny)) continue;
        const int n = ny * width + nx;
        if (label[static_cast<size_t>(n)] >= 0) continue;
        label[static_cast<size_t>(n)] = area;
        queue.push_back(n);
      }
    }
    sizes.push_back(static_cast<int>(queue.size()));
  }
  if (sizes.empty()) return 0;
  // The first of equal sizes, in reading order: the same map every time.
  const int largest = static_cast<int>(std::max_element(sizes.begin(), sizes.end()) - sizes.begin());
  for (int i = 0; i < width * height; i++)
    if (label[static_cast<size_t>(i)] >= 0 && label[static_cast<size_t>(i)] != largest)
      map.set(i % width, i / width, Terrain::WALL);
  return sizes[static_cast<size_t>(largest)];
}

}  // namespace

int generateRooms(TerrainMap& map, int width, int height, Random& random, const RoomOptions& options) {
  LogManager& log_manager = LogManager::getInstance();
  if (width < 1 || height < 1) {
    log_manager.writeLog("generateRooms(): Error! Map size %d x %d is not positive.", width, height);
    return -1;
  }
  if (sizeTooLarge(width, height)) {
    log_manager.writeLog("generateRooms(): Error! Map size %d x %d is over %d cells.", width, height, MAX_MAP_CELLS);
    return -1;
  }
  if (options.min_room < 1 || options.max_room < options.min_room) {
    log_manager.writeLog("generateRooms(): Error! Room sides %d to %d make no room.", options.min_room,
                         options.max_room);
    return -1;
  }
  if (width < options.min_room + 2 || height < options.min_room + 2) {
    log_manager.writeLog(
        "generateRooms(): Error! A map of %d x %d cells has no space for a room of %d x %d and its walls.", width,
        height, options.min_room, options.min_room);
    return -1;
  }
  TerrainMap made(width, height, Terrain::WALL);
  if (made.getWidth() != width) return -1;
  try {
    RoomBuilder(made, random, options).build();
  } catch (const std::bad_alloc&) {
    log_manager.writeLog("generateRooms(): Error! No memory for a map of %d x %d cells.", width, height);
    return -1;
  }
  map = made;
  return 0;
}

int generateRooms(TerrainMap& map, int width, int height, std::uint64_t seed, const RoomOptions& options) {
  Random random(seed);
  return generateRooms(map, width, height, random, options);
}

int generateCaves(TerrainMap& map, int width, int height, Random& random, const CaveOptions& options) {
  LogManager& log_manager = LogManager::getInstance();
  if (width < 1 || height < 1) {
    log_manager.writeLog("generateCaves(): Error! Map size %d x %d is not positive.", width, height);
    return -1;
  }
  if (sizeTooLarge(width, height)) {
    log_manager.writeLog("generateCaves(): Error! Map size %d x %d is over %d cells.", width, height, MAX_MAP_CELLS);
    return -1;
  }
  if (width < 3 || height < 3) {
    log_manager.writeLog("generateCaves(): Error! A map of %d x %d cells has no inside (3 x 3 at least).", width,
                         height);
    return -1;
  }
  if (!(options.wall_share >= 0.0 && options.wall_share <= 1.0) || options.passes < 0 || options.tries < 1 ||
      options.min_floor < 1) {
    log_manager.writeLog(
        "generateCaves(): Error! Options out of range: wall share %g, %d passes, %d tries, %d floor cells.",
        options.wall_share, options.passes, options.tries, options.min_floor);
    return -1;
  }
  TerrainMap made(width, height, Terrain::WALL);
  if (made.getWidth() != width) return -1;
  TerrainMap next = made;
  for (int attempt = 0; attempt < options.tries; attempt++) {
    for (int y = 1; y < height - 1; y++)
      for (int x = 1; x < width - 1; x++)
        made.set(x, y, random.chance(options.wall_share) ? Terrain::WALL : Terrain::FLOOR);
    for (int pass = 0; pass < options.passes; pass++) {
      for (int y = 1; y < height - 1; y++) {
        for (int x = 1; x < width - 1; x++) {
          // Cells beyond the edge count as wall, which the edge is.
          int walls = 0;
          for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++)
              if ((dx != 0 || dy != 0) && !made.isOpen(x + dx, y + dy)) walls++;
          Terrain terrain = made.get(x, y);
          if (walls >= 5) terrain = Terrain::WALL;
          if (walls <= 3) terrain = Terrain::FLOOR;
          next.set(x, y, terrain);
        }
      }
      std::swap(made, next);
    }
    int kept = 0;
    try {
      kept = keepLargestArea(made);
    } catch (const std::bad_alloc&) {
      log_manager.writeLog("generateCaves(): Error! No memory for a map of %d x %d cells.", width, height);
      return -1;
    }
    if (kept >= options.min_floor) {
      map = made;
      return 0;
    }
  }
  log_manager.writeLog("generateCaves(): Error! No cave of %d floor cells in %d tries.", options.min_floor,
                       options.tries);
  return -1;
}

int generateCaves(TerrainMap& map, int width, int height, std::uint64_t seed, const CaveOptions& options) {
  Random random(seed);
  return generateCaves(map, width, height, random, options);
}

int generateWalk(TerrainMap& map, int width, int height, Random& random, const WalkOptions& options) {
  LogManager& log_manager = LogManager::getInstance();
  if (width < 1 || height < 1) {
    log_manager.writeLog("generateWalk(): Error! Map size %d x %d is not positive.", width, height);
    return -1;
  }
  if (sizeTooLarge(width, height)) {
    log_manager.writeLog("generateWalk(): Error! Map size %d x %d is over %d cells.", width, height, MAX_MAP_CELLS);
    return -1;
  }
  if (width < 3 || height < 3) {
    log_manager.writeLog("generateWalk(): Error! A map of %d x %d cells has no inside (3 x 3 at least).", width,
                         height);
    return -1;
  }
  if (!(options.floor_share > 0.0 && options.floor_share <= 1.0)) {
    log_manager.writeLog("generateWalk(): Error! Floor share %g is not above 0 and at most 1.", options.floor_share);
    return -1;
  }
  TerrainMap made(width, height, Terrain::WALL);
  if (made.getWidth() != width) return -1;
  const long long inside = static_cast<long long>(width - 2) * (height - 2);
  const long long wanted =
      std::max(1LL, static_cast<long long>(std::ceil(options.floor_share * static_cast<double>(inside))));
  int x = width / 2;
  int y = height / 2;
  made.set(x, y, Terrain::FLOOR);
  long long dug = 1;
  // A walk that long has covered any share asked for many times over; the
  // bound only keeps a walk from running on for ever.
  for (long long step = 0; dug < wanted && step < 100 * inside; step++) {
    const std::uint32_t k = random.below(4);
    const int nx = x + SIDE_X[k];
    const int ny = y + SIDE_Y[k];
    // The walker bumps into the edge and stays.
    if (nx < 1 || ny < 1 || nx > width - 2 || ny > height - 2) continue;
    x = nx;
    y = ny;
    if (made.get(x, y) == Terrain::WALL) {
      made.set(x, y, Terrain::FLOOR);
      dug++;
    }
  }
  map = made;
  return 0;
}

int generateWalk(TerrainMap& map, int width, int height, std::uint64_t seed, const WalkOptions& options) {
  Random random(seed);
  return generateWalk(map, width, height, random, options);
}

}  // namespace zp
