#include <zephel/path/PathFind.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <zephel/core/LogManager.h>
#include <zephel/core/ObjectList.h>
#include <zephel/core/ObjectListIterator.h>
#include <zephel/core/utility.h>
#include <zephel/geometry/Box.h>
#include <zephel/geometry/Vector.h>
#include <zephel/path/PathManager.h>
#include <zephel/path/SpareStorage.h>
#include <zephel/world/Object.h>
#include <zephel/world/SceneGraph.h>

namespace zp {

namespace {

// The boundary's extent in whole cells, truncated; never negative, and a
// float beyond int stays within it instead of overflowing the conversion.
int cellsIn(float extent) {
  if (!(extent > 0.0f)) return 0;
  if (extent >= 2147483520.0f) return INT_MAX;
  return static_cast<int>(extent);
}

// About 18 bytes a cell: a 4096 x 4096 map is the largest one searched.
constexpr size_t MAX_GRAPH_CELLS = size_t(1) << 24;

// A step to a neighbour: the square root of dx * dx + dy * dy, in double
// precision, rounded to float.
const float STRAIGHT_STEP = static_cast<float>(std::sqrt(1.0));
const float DIAGONAL_STEP = static_cast<float>(std::sqrt(2.0));

// The steps to the eight neighbours (dx, dy), row by row from above, left to
// right: the order in which a cell's neighbours are looked at.
constexpr int NEIGHBOURS[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

// The straight-line distance across whole-cell differences: the square root,
// in double precision, of dx * dx + dy * dy, rounded to float. While the sum
// is exact in float, the float square root gives the same float faster: a
// square root rounded to double and then to float is rounded as once.
float straightLine(int64_t dx, int64_t dy) {
  if (dx > -2048 && dx < 2048 && dy > -2048 && dy < 2048)
    return std::sqrt(static_cast<float>(static_cast<int>(dx * dx + dy * dy)));
  double ddx = static_cast<double>(dx);
  double ddy = static_cast<double>(dy);
  return static_cast<float>(std::sqrt(ddx * ddx + ddy * ddy));
}

}  // namespace

inline uint32_t PathFind::openMoves(const uint16_t* p, int w, uint32_t closed_mark) {
  // Bits 0-3 the row above, 4-7 the cell's own row, 8-11 the row below.
  uint32_t blocked_cells;
  uint32_t closed_cells;
#if defined(__SSE2__)
  __m128i upper = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p - w - 1)),
                                     _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p - 1)));
  __m128i lower = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + w - 1));
  const __m128i blocked_bit = _mm_set1_epi16(static_cast<short>(BLOCKED));
  const __m128i visit_bits = _mm_set1_epi16(static_cast<short>(~uint32_t(BLOCKED_BITS | PARENT_BITS)));
  const __m128i closed = _mm_set1_epi16(static_cast<short>(closed_mark));
  blocked_cells = static_cast<uint32_t>(
      _mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(_mm_and_si128(upper, blocked_bit), blocked_bit),
                                        _mm_cmpeq_epi16(_mm_and_si128(lower, blocked_bit), blocked_bit))));
  closed_cells = static_cast<uint32_t>(
      _mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(_mm_and_si128(upper, visit_bits), closed),
                                        _mm_cmpeq_epi16(_mm_and_si128(lower, visit_bits), closed))));
#else
  blocked_cells = 0;
  closed_cells = 0;
  for (int row = 0; row < 3; row++) {
    const uint16_t* cells = p + (row - 1) * w - 1;
    for (int column = 0; column < 4; column++) {
      blocked_cells |= uint32_t((cells[column] & BLOCKED) != 0) << (row * 4 + column);
      closed_cells |= uint32_t(visitOf(cells[column]) == closed_mark) << (row * 4 + column);
    }
  }
#endif
  // Into move order: the row above, then left and right, then the row below.
  auto moves = [](uint32_t cells) {
    return (cells & 7) | ((cells >> 1) & 8) | ((cells >> 2) & 16) | ((cells >> 3) & 0xE0);
  };
  uint32_t b = moves(blocked_cells);
  uint32_t cornered = ((b >> 3) & (b >> 1) & 1) | (((b >> 1) & (b >> 4) & 1) << 2) |
                      (((b >> 3) & (b >> 6) & 1) << 5) | (((b >> 4) & (b >> 6) & 1) << 7);
  return ~(b | moves(closed_cells) | cornered) & 0xFF;
}

PathFind::PathFind(Object* p_o, int start_x, int start_y, int goal_x, int goal_y, Object* p_target)
    : PathFind(PathManager::getInstance().getWorldMap(), p_o, start_x, start_y, goal_x, goal_y, p_target) {}

PathFind::PathFind(PathMap& map, Object* p_o, int start_x, int start_y, int goal_x, int goal_y, Object* p_target)
    : map(map),
      p_object(p_o),
      p_target(p_target),
      target_lost(false),
      start(start_x, start_y),
      goal(goal_x, goal_y),
      has_graph(false),
      graph_width(0),
      graph_height(0),
      open_count(0),
      next_sequence(0),
      map_stamp(0),
      bounds_width(-1),
      bounds_height(-1),
      found(false) {
  Box boundary = map.getBoundary();
  int width = cellsIn(boundary.getHorizontal());
  int height = cellsIn(boundary.getVertical());
  size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);
  try {
    if (cells > MAX_GRAPH_CELLS) throw std::bad_alloc();
    store = map.getSpareStorage().take(width, height);
    // A new search number makes every cell new to this search; the blocked
    // cells of the search before stay known if they hold for this one.
    if (++store->search >= (1u << (16 - SEARCH_SHIFT))) {
      for (size_t i = 0; i < cells; i++) store->marks[i] &= BLOCKED_BITS;
      store->search = 1;
    }
    if (!marksHold()) forgetBlocked();
    store->open_heap.clear();
    has_graph = true;
    graph_width = width;
    graph_height = height;
    if (inGraph(start_x, start_y)) store->nodes[index(start_x, start_y)].g = 0.0f;
  } catch (const std::bad_alloc&) {
    store.reset();
    LogManager::getInstance().writeLog("PathFind::PathFind(): Error! unable to allocate node graph of %d x %d cells.",
                                       width, height);
  }
}

PathFind::~PathFind() {
  if (store) map.getSpareStorage().keep(std::move(store));
}

std::unique_ptr<PathFind::Storage> PathFind::makeStorage(int width, int height) {
  size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::unique_ptr<Storage> storage(new Storage);
  storage->width = width;
  storage->height = height;
  storage->chunks_across = (width + CHUNK - 1) >> CHUNK_SHIFT;
  storage->chunk_count =
      static_cast<size_t>(storage->chunks_across) * static_cast<size_t>((height + CHUNK - 1) >> CHUNK_SHIFT);
  // Zeroed by the allocator, which for a large graph hands out pages that
  // are zero until first written: a search that stays local never touches
  // most of them.
  size_t count = cells > 0 ? cells : 1;
  // One cell more than the graph: openMoves looks one beyond the last.
  storage->marks.reset(static_cast<uint16_t*>(std::calloc(count + 1, sizeof(uint16_t))));
  storage->nodes.reset(static_cast<Node*>(std::calloc(count, sizeof(Node))));
  if (!storage->marks || !storage->nodes) throw std::bad_alloc();
  storage->discovered.reset(new uint32_t[count]);
  storage->place.reset(new uint32_t[count]);
  storage->swept.reset(new uint32_t[storage->chunk_count]());
  return storage;
}

void PathFind::FreeBlock::operator()(void* p_block) const { std::free(p_block); }

namespace {

bool sameBox(Box a, Box b) {
  float first[4] = {a.getCorner().getX(), a.getCorner().getY(), a.getHorizontal(), a.getVertical()};
  float second[4] = {b.getCorner().getX(), b.getCorner().getY(), b.getHorizontal(), b.getVertical()};
  // Bit for bit: a box that is no number still matches itself.
  return std::memcmp(first, second, sizeof first) == 0;
}

// A HARD seeker is left out of its own obstacles; any other is none of them.
const Object* excludedSeeker(const Object* p_o) { return p_o->getSolidness() == HARD ? p_o : nullptr; }

// Whether the solid object's box holds the point (boxContainsPosition's
// comparisons).
bool holds(const SpatialGrid::Hit& solid, float x, float y) {
  return solid.x <= x && x <= solid.far_x && solid.y <= y && y <= solid.far_y;
}

}  // namespace

void PathFind::forgetBlocked() {
  if (++store->sweep == 0) {
    std::fill(store->swept.get(), store->swept.get() + store->chunk_count, 0u);
    store->sweep = 1;
  }
  store->marks_known = p_object != nullptr;
  if (!p_object) return;
  store->hard_version = map.getSceneGraph().getHardVersion();
  store->seeker_box = p_object->getBox();
  store->p_excluded = excludedSeeker(p_object);
  store->marks_goal = goal;
  store->goal_held = false;
}

bool PathFind::sameMapAndSeeker() const {
  return store->hard_version == map.getSceneGraph().getHardVersion() &&
         sameBox(store->seeker_box, p_object->getBox()) && store->p_excluded == excludedSeeker(p_object);
}

void PathFind::checkBlocked() {
  if (p_object && !sameMapAndSeeker()) forgetBlocked();
}

bool PathFind::marksHold() {
  if (!p_object || !store->marks_known || !sameMapAndSeeker()) return false;
  if (goal == store->marks_goal) return true;
  // A goal held by no HARD object frees no cell: the marks for one such goal
  // are the marks for another.
  if (store->goal_held || goalHeld()) return false;
  store->marks_goal = goal;
  return true;
}

bool PathFind::goalHeld() {
  float goal_x = static_cast<float>(goal.first);
  float goal_y = static_cast<float>(goal.second);
  std::vector<SpatialGrid::Hit>& hits = store->solids;
  map.getSceneGraph().solidBoxesMeeting(Box(Vector(goal_x, goal_y), 0, 0), p_object, hits);
  for (const SpatialGrid::Hit& hit : hits)
    if (hit.tag && holds(hit, goal_x, goal_y)) return true;
  return false;
}

Object* PathFind::getObject() const { return p_object; }

Object* PathFind::getTarget() const { return p_target; }

void PathFind::loseTarget() {
  if (p_target) {
    p_target = nullptr;
    target_lost = true;
  }
}

int PathFind::cellOf(float coordinate) {
  if (std::isnan(coordinate)) return -1;
  float rounded = std::floor(coordinate + 0.5f);
  if (rounded >= 2147483520.0f) return INT_MAX;
  if (rounded <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(rounded);
}

namespace {

// Coordinates up to this size are summed in float with an error of at most a
// quarter of a cell, so that a range worked out in double with a margin of one
// cell holds every cell the float comparisons accept.
constexpr double MODERATE = 4194304.0;

bool moderate(double value) { return value > -MODERATE && value < MODERATE; }

// The cells c in [first, last] for which the collision query's comparisons on
// one axis accept the seeker's box placed at c: the seeker's interval starts
// at seeker + c and ends seeker_size further, the object's starts at low and
// ends at high (its corner plus its size), all summed in float as getWorldBox
// and the query sum them. Those cells are from..to; false when there is none.
// They are always a run without gaps: seeker + c, and that plus seeker_size,
// never fall as c grows (float sums round monotonically), so each of the two
// comparisons below holds over a run, and the runs meet at low.
bool acceptedCells(float seeker, float seeker_size, float low, float high, int first, int last, int& from, int& to) {
  int begin = first;
  int end = last;
  double reach = seeker_size > 0.0f ? seeker_size : 0.0;
  double far_end = high > low ? high : low;
  if (moderate(seeker) && moderate(reach) && moderate(low) && moderate(far_end)) {
    begin = std::max(first, static_cast<int>(std::floor(low - seeker - reach)) - 1);
    end = std::min(last, static_cast<int>(std::ceil(far_end - seeker)) + 1);
  }
  from = INT_MAX;
  to = INT_MIN;
  for (int c = begin; c <= end; c++) {
    float q = seeker + static_cast<float>(c);
    float q_far = q + seeker_size;
    // boxIntersectsBox's comparisons on this axis, in its order.
    if ((q <= low && low <= q_far) || (low <= q && q <= high)) {
      from = std::min(from, c);
      to = c;
    }
  }
  return from <= to;
}

// The cells acceptedCells gives, remembered by the object's extent on the
// axis: the solid objects of a chunk tend to share rows and columns.
class AcceptedCache {
 public:
  explicit AcceptedCache(float seeker, float seeker_size, int first, int last)
      : seeker(seeker), seeker_size(seeker_size), first(first), last(last) {}

  bool cells(float low, float high, int& from, int& to) {
    std::uint32_t low_bits;
    std::uint32_t high_bits;
    std::memcpy(&low_bits, &low, sizeof low_bits);
    std::memcpy(&high_bits, &high, sizeof high_bits);
    Slot& slot = slots[(low_bits * 0x9E3779B1u + high_bits) >> (32 - SLOT_BITS)];
    if (!slot.used || slot.low_bits != low_bits || slot.high_bits != high_bits) {
      slot.used = true;
      slot.low_bits = low_bits;
      slot.high_bits = high_bits;
      slot.any = acceptedCells(seeker, seeker_size, low, high, first, last, slot.from, slot.to);
    }
    from = slot.from;
    to = slot.to;
    return slot.any;
  }

 private:
  static constexpr int SLOT_BITS = 6;
  struct Slot {
    bool used = false;
    bool any = false;
    std::uint32_t low_bits = 0;
    std::uint32_t high_bits = 0;
    int from = 0;
    int to = 0;
  };
  float seeker;
  float seeker_size;
  int first;
  int last;
  Slot slots[1 << SLOT_BITS];
};

}  // namespace

void PathFind::sweepChunk(int chunk_x, int chunk_y) {
  int x0 = chunk_x << CHUNK_SHIFT;
  int y0 = chunk_y << CHUNK_SHIFT;
  int x1 = std::min(x0 + CHUNK, graph_width) - 1;
  int y1 = std::min(y0 + CHUNK, graph_height) - 1;
  for (int y = y0; y <= y1; y++) {
    uint16_t* row = &store->marks[index(0, y)];
    for (int x = x0; x <= x1; x++) row[x] &= static_cast<uint16_t>(~BLOCKED_BITS);
  }
  store->swept[chunk_y * store->chunks_across + chunk_x] = store->sweep;

  Box box = p_object->getBox();
  float bx = box.getCorner().getX();
  float by = box.getCorner().getY();
  float bw = box.getHorizontal();
  float bh = box.getVertical();

  // The solid objects that the object's box can meet anywhere in the chunk,
  // in filing order: those meeting the box that holds all of its placements,
  // with a margin. A box too odd to bound that way is tested against every
  // solid object.
  const SceneGraph& scene_graph = map.getSceneGraph();
  double left = static_cast<double>(bx) + x0 - 2.0;
  double top = static_cast<double>(by) + y0 - 2.0;
  double right = static_cast<double>(bx) + x1 + std::max(0.0, static_cast<double>(bw)) + 2.0;
  double bottom = static_cast<double>(by) + y1 + std::max(0.0, static_cast<double>(bh)) + 2.0;
  bool bounded = moderate(left) && moderate(right) && moderate(top) && moderate(bottom) && moderate(bw) && moderate(bh);
  std::vector<SpatialGrid::Hit>& solids = store->solids;
  if (bounded) {
    scene_graph.solidBoxesMeeting(Box(Vector(static_cast<float>(left), static_cast<float>(top)),
                                      static_cast<float>(right - left), static_cast<float>(bottom - top)),
                                  p_object, solids);
  } else {
    solids.clear();
    ObjectList all = scene_graph.solidObjects();
    ObjectListIterator li(&all);
    for (li.first(); !li.isDone(); li.next()) {
      Object* p_o = li.currentObject();
      if (p_o == p_object) continue;
      Box other = getWorldBox(p_o);
      float x = other.getCorner().getX();
      float y = other.getCorner().getY();
      solids.push_back(SpatialGrid::Hit{p_o, x, y, x + other.getHorizontal(), y + other.getVertical(),
                                        static_cast<uint8_t>(p_o->getSolidness() == HARD)});
    }
  }

  AcceptedCache across(bx, bw, x0, x1);
  AcceptedCache down(by, bh, y0, y1);
  float goal_x = static_cast<float>(goal.first);
  float goal_y = static_cast<float>(goal.second);
  for (const SpatialGrid::Hit& solid : solids) {
    if (!solid.tag) continue;
    int x_from, x_to, y_from, y_to;
    if (!across.cells(solid.x, solid.far_x, x_from, x_to)) continue;
    if (!down.cells(solid.y, solid.far_y, y_from, y_to)) continue;
    // Only the first HARD object at a cell decides: one that holds the goal
    // never blocks, so that a goal inside an obstacle stays reachable.
    bool holds_goal = holds(solid, goal_x, goal_y);
    if (holds_goal) store->goal_held = true;
    uint16_t mark = holds_goal ? uint16_t(DECIDED) : uint16_t(DECIDED | BLOCKED);
    for (int y = y_from; y <= y_to; y++) {
      uint16_t* row = &store->marks[index(0, y)];
      for (int x = x_from; x <= x_to; x++)
        if ((row[x] & BLOCKED_BITS) == 0) row[x] |= mark;
    }
  }
}

bool PathFind::blockedAt(int x, int y) {
  if (!has_graph || !p_object || !inGraph(x, y)) return false;
  unsigned long long stamp = map.getStamp();
  if (stamp != map_stamp) {
    map_stamp = stamp;
    checkBlocked();
    bounds_width = -1;
  }
  return isBlocked(x, y);
}

namespace {

// Four-way heaps of keys, the smallest at the front, with the place of each
// key kept by the discovery number in its low half, so that a key can be
// lowered where it stands.

uint32_t slotOf(uint64_t key) { return UINT32_MAX - static_cast<uint32_t>(key); }

// Puts the key into the hole, or above it where it belongs.
void siftUp(uint64_t* heap, uint32_t* place, size_t hole, uint64_t key) {
  while (hole > 0) {
    size_t parent = (hole - 1) / 4;
    uint64_t above = heap[parent];
    if (above <= key) break;
    heap[hole] = above;
    place[slotOf(above)] = static_cast<uint32_t>(hole);
    hole = parent;
  }
  heap[hole] = key;
  place[slotOf(key)] = static_cast<uint32_t>(hole);
}

void heapPush(std::vector<uint64_t>& heap_keys, uint32_t* place, uint64_t key) {
  heap_keys.push_back(key);
  siftUp(heap_keys.data(), place, heap_keys.size() - 1, key);
}

// Takes the smallest key out; the heap must not be empty.
uint64_t heapPop(std::vector<uint64_t>& heap_keys, uint32_t* place) {
  uint64_t top = heap_keys.front();
  uint64_t last = heap_keys.back();
  heap_keys.pop_back();
  size_t size = heap_keys.size();
  if (size == 0) return top;
  // The hole at the top goes down along the smaller children to the bottom,
  // and the last key rises from there: it nearly always belongs near the
  // bottom, so this compares less than stopping on the way down.
  uint64_t* heap = heap_keys.data();
  size_t hole = 0;
  for (;;) {
    size_t child = hole * 4 + 1;
    if (child + 4 > size) break;
    // The smallest of the four children: each pair is settled without a
    // branch; the compiler makes a jump of the last choice, which measured
    // faster than a mask where one search repeats on a small map and a
    // little slower on a large one.
    uint64_t a = heap[child];
    uint64_t b = heap[child + 1];
    uint64_t c = heap[child + 2];
    uint64_t d = heap[child + 3];
    size_t ab = b < a ? child + 1 : child;
    uint64_t ab_key = b < a ? b : a;
    size_t cd = d < c ? child + 3 : child + 2;
    uint64_t cd_key = d < c ? d : c;
    uint64_t smallest = cd_key < ab_key ? cd_key : ab_key;
    heap[hole] = smallest;
    place[slotOf(smallest)] = static_cast<uint32_t>(hole);
    hole = cd_key < ab_key ? cd : ab;
  }
  size_t child = hole * 4 + 1;
  if (child < size) {
    size_t best = child;
    for (size_t c = child + 1; c < size; c++)
      if (heap[c] < heap[best]) best = c;
    heap[hole] = heap[best];
    place[slotOf(heap[hole])] = static_cast<uint32_t>(hole);
    hole = best;
  }
  siftUp(heap, place, hole, last);
  return top;
}

}  // namespace

uint64_t PathFind::openKey(float f, uint32_t sequence) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return (static_cast<uint64_t>(bits) << 32) | (UINT32_MAX - sequence);
}

int PathFind::cycleOnce() {
  int taken;
  return cycleMany(1, taken);
}

int PathFind::cycleMany(int count, int& taken) {
  taken = 1;
  try {
    int result = prepare();
    return result == PATH_SEARCHING ? expand(count, taken) : result;
  } catch (const std::bad_alloc&) {
    LogManager::getInstance().writeLog("PathFind::cycleOnce(): Error! out of memory.  Cannot find path.");
    return PATH_FAILED;
  }
}

int PathFind::prepare() {
  if (!has_graph) {
    LogManager::getInstance().writeLog("PathFind::cycleOnce(): node graph not allocated.  Cannot find path.");
    return PATH_FAILED;
  }
  if (!p_object) {
    LogManager::getInstance().writeLog("PathFind::cycleOnce(): Error! no object to find a path for.");
    return PATH_FAILED;
  }
  if (target_lost) {
    LogManager::getInstance().writeLog("PathFind::cycleOnce(): target object destroyed.  Cannot find path.");
    return PATH_FAILED;
  }

  // Blocked states, and the boundary, are looked at again only when the map
  // may have changed. Cells beyond the storage allocated at the start are
  // never entered.
  unsigned long long stamp = map.getStamp();
  if (stamp != map_stamp || bounds_width < 0) {
    map_stamp = stamp;
    checkBlocked();
    Box boundary = map.getBoundary();
    bounds_width = std::min(cellsIn(boundary.getHorizontal()), graph_width);
    bounds_height = std::min(cellsIn(boundary.getVertical()), graph_height);
  }
  return PATH_SEARCHING;
}

int PathFind::expand(int count, int& taken) {
  uint16_t* const marks = store->marks.get();
  Node* const nodes = store->nodes.get();
  uint32_t* const discovered = store->discovered.get();
  uint32_t* const place = store->place.get();
  std::vector<uint64_t>& open_heap = store->open_heap;
  const uint32_t open_mark = visitMark(OPEN);
  const uint32_t closed_mark = visitMark(CLOSED);
  const int width = bounds_width;
  const int height = bounds_height;
  const int w = graph_width;
  uint32_t sequence = next_sequence;
  int open = open_count;
  // What the loop keeps in locals goes back to the search when it stops.
  auto stop = [&](int result) {
    next_sequence = sequence;
    open_count = open;
    return result;
  };

  for (;; taken++) {
    int here;
    if (open_heap.empty()) {
      if (!inGraph(start.first, start.second)) {
        LogManager::getInstance().writeLog(
            "PathFind::cycleOnce(): start cell (%d,%d) outside the world.  Cannot find path.", start.first,
            start.second);
        return stop(PATH_FAILED);
      }
      here = index(start.first, start.second);
    } else {
      here = static_cast<int>(discovered[slotOf(heapPop(open_heap, place))]);
      --open;
    }
    const int x = here % w;
    const int y = here / w;
    // The cell is closed once its neighbours' marks are read: a wide read
    // just after a narrow write into it waits until the write is done.
    auto close = [&] {
      marks[here] = static_cast<uint16_t>((marks[here] & (BLOCKED_BITS | PARENT_BITS)) | closed_mark);
    };

    if (x == goal.first && y == goal.second) found = true;
    if (p_target) {
      Box at_cell = getWorldBox(p_object, Vector(static_cast<float>(x), static_cast<float>(y)));
      Box there = getWorldBox(p_target, Vector(static_cast<float>(goal.first), static_cast<float>(goal.second)));
      if (boxIntersectsBox(at_cell, there)) {
        found = true;
        // Which cells are blocked depends on the goal.
        if (goal != std::make_pair(x, y)) forgetBlocked();
        goal = {x, y};
      }
    }
    if (found) {
      close();
      return stop(PATH_FOUND);
    }

    const float g = nodes[here].g;
    const float straight = STRAIGHT_STEP + g;
    const float diagonal = DIAGONAL_STEP + g;
    // The goal's offset from this cell; a neighbour's is one off it.
    const int64_t to_goal_x = static_cast<int64_t>(goal.first) - x;
    const int64_t to_goal_y = static_cast<int64_t>(goal.second) - y;

    // The blocked states of the neighbours: one chunk away from a chunk's
    // edges, several at them.
    if (((x + 1) & (CHUNK - 1)) < 2 || ((y + 1) & (CHUNK - 1)) < 2) {
      for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++)
          if (inGraph(x + dx, y + dy)) ensureSwept(x + dx, y + dy);
    } else {
      ensureSwept(x, y);
    }
    auto blocked = [marks](int i) { return (marks[i] & BLOCKED) != 0; };

    // The neighbour (x + dx, y + dy) at index i, open to a step to cost g_new.
    auto reach = [&](int i, int dx, int dy, uint32_t move, float g_new) {
      uint32_t mark = marks[i];
      bool discovered_now = visitOf(mark) != open_mark;
      Node& node = nodes[i];
      // An equal cost replaces the recorded parent too.
      if (!discovered_now && g_new > node.g) return;
      float to_goal = straightLine(to_goal_x - dx, to_goal_y - dy);
      float f_new = g_new + to_goal;
      if (discovered_now) {
        mark = (mark & BLOCKED_BITS) | open_mark;
        node.discovery = sequence;
        discovered[sequence++] = static_cast<uint32_t>(i);
        ++open;
        heapPush(open_heap, place, openKey(f_new, node.discovery));
      } else if (f_new != node.g + to_goal) {
        // A lower f moves the cell's entry up; an unchanged one leaves it.
        uint64_t key = openKey(f_new, node.discovery);
        siftUp(open_heap.data(), place, place[slotOf(key)], key);
      }
      marks[i] = static_cast<uint16_t>((mark & ~uint32_t(PARENT_BITS)) | (move << PARENT_SHIFT));
      node.g = g_new;
    };

    // Neighbours row by row from above, left to right: the order decides
    // which of two equally good cells is discovered, and so expanded, first.
    // A diagonal may pass one blocked corner, not two.
    if (x > 0 && y > 0 && x + 1 < width && y + 1 < height) {
      uint32_t moves = openMoves(marks + here, w, closed_mark);
      close();
      if (moves & 1) reach(here - w - 1, -1, -1, 0, diagonal);
      if (moves & 2) reach(here - w, 0, -1, 1, straight);
      if (moves & 4) reach(here - w + 1, 1, -1, 2, diagonal);
      if (moves & 8) reach(here - 1, -1, 0, 3, straight);
      if (moves & 16) reach(here + 1, 1, 0, 4, straight);
      if (moves & 32) reach(here + w - 1, -1, 1, 5, diagonal);
      if (moves & 64) reach(here + w, 0, 1, 6, straight);
      if (moves & 128) reach(here + w + 1, 1, 1, 7, diagonal);
    } else {
      close();
      for (uint32_t move = 0; move < 8; move++) {
        int dx = NEIGHBOURS[move][0];
        int dy = NEIGHBOURS[move][1];
        if (!inBounds(x + dx, y + dy, width, height)) continue;
        int i = here + dy * w + dx;
        uint32_t mark = marks[i];
        if ((mark & BLOCKED) || visitOf(mark) == closed_mark) continue;
        if (dx != 0 && dy != 0 && blocked(here + dx) && blocked(here + dy * w)) continue;
        reach(i, dx, dy, move, dx != 0 && dy != 0 ? diagonal : straight);
      }
    }
    if (open == 0) return stop(PATH_FAILED);
    if (taken >= count) return stop(PATH_SEARCHING);
  }
}

Path PathFind::getPath() const {
  try {
    return route();
  } catch (const std::bad_alloc&) {
    LogManager::getInstance().writeLog("PathFind::getPath(): Error! out of memory building the route.");
    return Path();
  }
}

Path PathFind::route() const {
  Path path;
  if (!found) return path;
  std::vector<Vector> nodes;
  std::pair<int, int> cell = goal;
  // A parent is always closed before its child, so the chain ends at the
  // start; the bound only guards against a graph that is not what it seems.
  size_t limit = static_cast<size_t>(graph_width) * static_cast<size_t>(graph_height);
  while (cell != start) {
    if (!inGraph(cell.first, cell.second) || nodes.size() > limit) {
      LogManager::getInstance().writeLog("PathFind::getPath(): Error! route from (%d,%d) does not lead to the start.",
                                         goal.first, goal.second);
      return Path();
    }
    nodes.push_back(Vector(static_cast<float>(cell.first), static_cast<float>(cell.second)));
    uint32_t move = (store->marks[index(cell.first, cell.second)] & PARENT_BITS) >> PARENT_SHIFT;
    cell = {cell.first - NEIGHBOURS[move][0], cell.second - NEIGHBOURS[move][1]};
  }
  nodes.push_back(Vector(static_cast<float>(start.first), static_cast<float>(start.second)));
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) path.addNode(*it);
  return path;
}

}  // namespace zp
