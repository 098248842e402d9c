/*
 * Computes, for every cell, the cheapest cost of walking to the nearest goal, settling cells in
 * buckets of whole distance units kept in a ring so that the work can be split over calls. The map
 * is padded with a one-cell border of cost 0, impassable, so settle and nextStep read all eight
 * neighbours of any map cell without bounds checks. start or startFlee seeds a search and step
 * settles some cells; compute and makeFlee run it to the end. state goes IDLE, COMPUTING, DONE,
 * and setting a cost or goal takes a finished map back to IDLE. nextStep walks a finished map
 * downhill.
 */
#include <zephel/grid/DijkstraMap.h>

#include <algorithm>
#include <cmath>
#include <new>

#include <zephel/core/LogManager.h>

namespace zp {

namespace {

// The path finder's steps: the square root of dx * dx + dy * dy, in double
// precision, rounded to float.
const float STRAIGHT_STEP = static_cast<float>(std::sqrt(1.0));
const float DIAGONAL_STEP = static_cast<float>(std::sqrt(2.0));

// The neighbours in the order nextStep breaks ties in: row by row from
// above, left to right, as the path finder looks at them.
constexpr int NEIGHBOURS[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

// The bucket of a distance: its whole part, rounded down.
long long bucketOf(float distance) {
  // The cast truncates toward zero, so negative values need the step down: -2.5 casts to -2, which
  // is above it, so the bucket is -3, while 2.5 gives 2. Negative goal values and flee seeds give
  // negative distances.
  long long whole = static_cast<long long>(distance);
  return whole - (distance < static_cast<float>(whole) ? 1 : 0);
}

}  // namespace

DijkstraMap::DijkstraMap()
    : width(0),
      height(0),
      padded_width(0),
      state(IDLE),
      costs(),
      distances(),
      settled(),
      goals(),
      seeds(),
      next_seed(0),
      ring(),
      bucket(0),
      place(0),
      waiting(0) {}

int DijkstraMap::setSize(int new_width, int new_height) {
  if (new_width <= 0 || new_height <= 0) {
    LogManager::getInstance().writeLog("DijkstraMap::setSize(): Error! Size %d x %d not positive. Map unchanged.",
                                       new_width, new_height);
    return -1;
  }
  try {
    if (static_cast<long long>(new_width) * new_height > BitGrid::MAX_CELLS) throw std::bad_alloc();
    // Each array is two cells wider and higher than the map: 10 x 5 cells take 12 x 7 = 84
    // entries, and the border keeps cost 0, so it is never entered.
    const size_t padded = static_cast<size_t>(new_width + 2) * static_cast<size_t>(new_height + 2);
    std::vector<std::uint8_t> new_costs(padded, 0);
    std::vector<float> new_distances(padded, UNREACHED);
    std::vector<std::uint8_t> new_settled(padded, 0);
    const size_t new_padded_width = static_cast<size_t>(new_width) + 2;
    for (int y = 0; y < new_height; y++)
      std::fill_n(new_costs.begin() + static_cast<std::ptrdiff_t>((y + 1) * new_padded_width + 1), new_width, 1);
    // Swapped in only after all three allocations succeeded, so a failure leaves the old map
    // whole.
    costs.swap(new_costs);
    distances.swap(new_distances);
    settled.swap(new_settled);
  } catch (const std::bad_alloc&) {
    LogManager::getInstance().writeLog("DijkstraMap::setSize(): Error! Unable to hold %d x %d cells. Map unchanged.",
                                       new_width, new_height);
    return -1;
  }
  width = new_width;
  height = new_height;
  padded_width = new_width + 2;
  // Goals and seeds hold padded indexes for the old size, so they are dropped.
  goals.clear();
  seeds.clear();
  state = IDLE;
  return 0;
}

int DijkstraMap::setCosts(const BitGrid& blocked) {
  // setSize clears the goals too, so goals must be added after the costs.
  if (setSize(blocked.getWidth(), blocked.getHeight()) != 0) return -1;
  const std::uint8_t* cells = blocked.data();
  for (int y = 0; y < height; y++) {
    // index(0, y) is the first inner cell of the padded row, so row[x] lines up with the BitGrid's
    // unpadded row.
    std::uint8_t* row = &costs[index(0, y)];
    const std::uint8_t* source = cells + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; x++) row[x] = source[x] ? 0 : 1;
  }
  return 0;
}

int DijkstraMap::getWidth() const { return width; }

int DijkstraMap::getHeight() const { return height; }

int DijkstraMap::setCost(int x, int y, int cost) {
  if (!onMap(x, y)) {
    LogManager::getInstance().writeLog(
        "DijkstraMap::setCost(): Error! Cell (%d,%d) outside the %d x %d map. Nothing set.", x, y, width, height);
    return -1;
  }
  if (cost < 0 || cost > MAX_COST) {
    LogManager::getInstance().writeLog("DijkstraMap::setCost(): Error! Cost %d not in [0,255]. Nothing set.", cost);
    return -1;
  }
  costs[index(x, y)] = static_cast<std::uint8_t>(cost);
  forget();
  return 0;
}

int DijkstraMap::getCost(int x, int y) const { return onMap(x, y) ? costs[index(x, y)] : 0; }

int DijkstraMap::addGoal(int x, int y, float value) {
  if (!onMap(x, y)) {
    LogManager::getInstance().writeLog(
        "DijkstraMap::addGoal(): Error! Goal (%d,%d) outside the %d x %d map. Not added.", x, y, width, height);
    return -1;
  }
  // The negated range test refuses NaN as well, since NaN fails every comparison.
  if (!(value >= -MAX_GOAL_VALUE && value <= MAX_GOAL_VALUE)) {
    LogManager::getInstance().writeLog("DijkstraMap::addGoal(): Error! Goal value %g out of range. Not added.",
                                       static_cast<double>(value));
    return -1;
  }
  try {
    goals.push_back(Seed{value, static_cast<std::uint32_t>(index(x, y))});
  } catch (const std::bad_alloc&) {
    LogManager::getInstance().writeLog("DijkstraMap::addGoal(): Error! Out of memory. Not added.");
    return -1;
  }
  forget();
  return 0;
}

void DijkstraMap::clearGoals() {
  goals.clear();
  forget();
}

int DijkstraMap::getGoalCount() const { return static_cast<int>(goals.size()); }

void DijkstraMap::forget() {
  // Only a finished map goes back to IDLE, so nextStep and the flee calls refuse it until it is
  // computed again; a computation under way keeps running and reads costs as it settles.
  if (state == DONE) state = IDLE;
}

void DijkstraMap::begin(bool flee, float factor) {
  // The map stays IDLE until every allocation below has succeeded.
  state = IDLE;
  if (ring.size() != RING) ring.resize(RING);
  for (std::vector<std::uint32_t>& waiting_cells : ring) waiting_cells.clear();
  seeds.clear();
  // Flee seeds come from the finished map's own distances, so they must be gathered before the
  // distances are reset below. With factor -1.2, a cell 10 from the goal seeds at -12 and the goal
  // at 0, so the far cells settle first.
  if (flee) {
    seeds.reserve(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; y++) {
      for (int x = 0; x < width; x++) {
        const size_t i = index(x, y);
        if (distances[i] != UNREACHED) seeds.push_back(Seed{distances[i] * factor, static_cast<std::uint32_t>(i)});
      }
    }
  } else {
    seeds = goals;
  }
  // Cells start in order of their values; among equal values, by place, so
  // that the same input always settles the same way.
  std::sort(seeds.begin(), seeds.end(), [](const Seed& a, const Seed& b) {
    return a.value < b.value || (a.value == b.value && a.index < b.index);
  });
  std::fill(distances.begin(), distances.end(), UNREACHED);
  std::fill(settled.begin(), settled.end(), 0);
  // Two goals on one cell keep the lower value.
  for (const Seed& seed : seeds) distances[seed.index] = std::min(distances[seed.index], seed.value);
  next_seed = 0;
  bucket = seeds.empty() ? 0 : bucketOf(seeds.front().value);
  place = 0;
  waiting = 0;
  state = COMPUTING;
}

// Settling fixes a cell's distance and offers each neighbour that distance plus the step: from a
// cell at 3 with cost 2, straight neighbours are offered 5 and diagonal ones about 5.83. Every
// offer is at least 1 higher, in a later bucket, so the cells of one bucket can be settled in any
// order.
inline void DijkstraMap::settle(std::uint32_t here) {
  settled[here] = 1;
  const float distance = distances[here];
  // Leaving a cell for a neighbour is the move from that neighbour onto it,
  // which costs what entering it costs: a goal that is an obstacle costs 1.
  const float cost = costs[here] ? static_cast<float>(costs[here]) : 1.0f;
  const float straight = distance + cost * STRAIGHT_STEP;
  const float diagonal = distance + cost * DIAGONAL_STEP;
  const std::uint8_t* const cost_of = costs.data();
  float* const distance_of = distances.data();
  const std::ptrdiff_t w = padded_width;
  const std::ptrdiff_t h = static_cast<std::ptrdiff_t>(here);
  auto reach = [&](std::ptrdiff_t there, float value) {
    // A settled cell is never improved: it lies in this bucket or an earlier one.
    if (cost_of[there] == 0 || !(value < distance_of[there])) return;
    distance_of[there] = value;
    // A cell improved again is pushed again into the bucket of its new value; its older entries
    // stay behind, and waiting counts them too.
    ring[static_cast<size_t>(bucketOf(value) & (RING - 1))].push_back(static_cast<std::uint32_t>(there));
    waiting++;
  };
  // The border's cost 0 keeps these reads inside the arrays for any map cell.
  const bool up = cost_of[h - w] != 0;
  const bool down = cost_of[h + w] != 0;
  const bool left = cost_of[h - 1] != 0;
  const bool right = cost_of[h + 1] != 0;
  // A diagonal step may pass one impassable corner, not two.
  if (up || left) reach(h - w - 1, diagonal);
  reach(h - w, straight);
  if (up || right) reach(h - w + 1, diagonal);
  reach(h - 1, straight);
  reach(h + 1, straight);
  if (down || left) reach(h + w - 1, diagonal);
  reach(h + w, straight);
  if (down || right) reach(h + w + 1, diagonal);
}

// Leaves bucket and place on the next cell to settle and returns true, or marks the map DONE.
// Seeds are fed in as their bucket is reached. An emptied bucket is cleared for the later bucket
// sharing its ring slot, and the search then moves to the next bucket while entries wait, or jumps
// over empty buckets to the next seed's.
bool DijkstraMap::seekNext() {
  for (;;) {
    while (next_seed < seeds.size() && bucketOf(seeds[next_seed].value) <= bucket) {
      ring[static_cast<size_t>(bucket & (RING - 1))].push_back(seeds[next_seed].index);
      waiting++;
      next_seed++;
    }
    std::vector<std::uint32_t>& cells = ring[static_cast<size_t>(bucket & (RING - 1))];
    // A cell improved while it waited waits in several buckets; once
    // settled, it is passed over wherever else it waits.
    while (place < cells.size() && settled[cells[place]]) {
      place++;
      waiting--;
    }
    if (place < cells.size()) return true;
    cells.clear();
    place = 0;
    if (waiting > 0) {
      bucket++;
    } else if (next_seed < seeds.size()) {
      bucket = bucketOf(seeds[next_seed].value);
    } else {
      state = DONE;
      return false;
    }
  }
}

// Returns the number of cells settled: 0 when not computing, and -1 when memory runs out, which
// abandons the map as IDLE.
int DijkstraMap::step(int count) {
  if (state != COMPUTING) return 0;
  int done = 0;
  try {
    // The next cell is sought after the last one settled too, so that the
    // map is done in the call that settles its last cell, however the cells
    // are split between calls.
    while (seekNext() && done < count) {
      const std::uint32_t here = ring[static_cast<size_t>(bucket & (RING - 1))][place++];
      waiting--;
      settle(here);
      done++;
    }
  } catch (const std::bad_alloc&) {
    state = IDLE;
    LogManager::getInstance().writeLog("DijkstraMap::step(): Error! Out of memory. Computation abandoned.");
    return -1;
  }
  return done;
}

int DijkstraMap::start() {
  LogManager& log_manager = LogManager::getInstance();
  if (width == 0) {
    log_manager.writeLog("DijkstraMap::start(): Error! Map has no cells. Nothing computed.");
    return -1;
  }
  if (goals.empty()) {
    log_manager.writeLog("DijkstraMap::start(): Error! No goal set. Nothing computed.");
    return -1;
  }
  try {
    begin(false, 0.0f);
  } catch (const std::bad_alloc&) {
    state = IDLE;
    log_manager.writeLog("DijkstraMap::start(): Error! Out of memory. Nothing computed.");
    return -1;
  }
  return 0;
}

int DijkstraMap::compute() {
  LogManager& log_manager = LogManager::getInstance();
  if (width == 0) {
    log_manager.writeLog("DijkstraMap::compute(): Error! Map has no cells. Nothing computed.");
    return -1;
  }
  if (goals.empty()) {
    log_manager.writeLog("DijkstraMap::compute(): Error! No goal set. Nothing computed.");
    return -1;
  }
  try {
    begin(false, 0.0f);
  } catch (const std::bad_alloc&) {
    state = IDLE;
    log_manager.writeLog("DijkstraMap::compute(): Error! Out of memory. Nothing computed.");
    return -1;
  }
  while (state == COMPUTING)
    if (step(1 << 30) < 0) return -1;
  return 0;
}

int DijkstraMap::startFlee(float factor) {
  LogManager& log_manager = LogManager::getInstance();
  // The negated test also refuses NaN, and any factor of zero or above, since only a negative
  // factor turns the far cells into the lowest seeds.
  if (!(factor < 0.0f) || !std::isfinite(factor)) {
    log_manager.writeLog("DijkstraMap::startFlee(): Error! Factor %g not a number below zero. Nothing computed.",
                         static_cast<double>(factor));
    return -1;
  }
  // Fleeing needs a finished map's distances; setting a cost or goal since then has made it IDLE.
  if (state != DONE) {
    log_manager.writeLog("DijkstraMap::startFlee(): Error! No finished map to flee from. Nothing computed.");
    return -1;
  }
  try {
    begin(true, factor);
  } catch (const std::bad_alloc&) {
    state = IDLE;
    log_manager.writeLog("DijkstraMap::startFlee(): Error! Out of memory. Nothing computed.");
    return -1;
  }
  return 0;
}

int DijkstraMap::makeFlee(float factor) {
  LogManager& log_manager = LogManager::getInstance();
  if (!(factor < 0.0f) || !std::isfinite(factor)) {
    log_manager.writeLog("DijkstraMap::makeFlee(): Error! Factor %g not a number below zero. Nothing computed.",
                         static_cast<double>(factor));
    return -1;
  }
  if (state != DONE) {
    log_manager.writeLog("DijkstraMap::makeFlee(): Error! No finished map to flee from. Nothing computed.");
    return -1;
  }
  try {
    begin(true, factor);
  } catch (const std::bad_alloc&) {
    state = IDLE;
    log_manager.writeLog("DijkstraMap::makeFlee(): Error! Out of memory. Nothing computed.");
    return -1;
  }
  while (state == COMPUTING)
    if (step(1 << 30) < 0) return -1;
  return 0;
}

bool DijkstraMap::isComputing() const { return state == COMPUTING; }

bool DijkstraMap::isDone() const { return state == DONE; }

float DijkstraMap::getDistance(int x, int y) const { return onMap(x, y) ? distances[index(x, y)] : UNREACHED; }

// Among neighbours strictly lower than this cell, picks the one whose distance plus the cost of
// entering it is lowest, with ties going to the earlier move in NEIGHBOURS. From a cell at 5, an
// upper neighbour at 4 with cost 1 totals 5 and an upper-left one at 3.6 totals about 5.01, so the
// step goes up. False at a goal or any cell with no lower neighbour.
bool DijkstraMap::nextStep(int x, int y, GridCell& next) const {
  if (!onMap(x, y)) {
    LogManager::getInstance().writeLog("DijkstraMap::nextStep(): Error! Cell (%d,%d) outside the %d x %d map. No step.",
                                       x, y, width, height);
    return false;
  }
  if (state != DONE) {
    LogManager::getInstance().writeLog("DijkstraMap::nextStep(): Error! No finished map. No step.");
    return false;
  }
  const std::ptrdiff_t here = static_cast<std::ptrdiff_t>(index(x, y));
  const float own = distances[here];
  int best = -1;
  float best_total = UNREACHED;
  for (int move = 0; move < 8; move++) {
    const int dx = NEIGHBOURS[move][0];
    const int dy = NEIGHBOURS[move][1];
    const std::ptrdiff_t there = here + dy * padded_width + dx;
    const float distance = distances[there];
    if (!(distance < own)) continue;
    // This is the corner rule settle keeps: no diagonal step between two impassable cells.
    if (dx != 0 && dy != 0 && costs[here + dx] == 0 && costs[here + dy * padded_width] == 0) continue;
    const float cost = costs[there] ? static_cast<float>(costs[there]) : 1.0f;
    const float total = distance + cost * (dx != 0 && dy != 0 ? DIAGONAL_STEP : STRAIGHT_STEP);
    if (total < best_total) {
      best_total = total;
      best = move;
    }
  }
  if (best < 0) return false;
  next = GridCell{x + NEIGHBOURS[best][0], y + NEIGHBOURS[best][1]};
  return true;
}

}  // namespace zp
