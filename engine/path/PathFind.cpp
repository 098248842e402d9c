#include <zephel/path/PathFind.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

#include <zephel/core/LogManager.h>
#include <zephel/core/ObjectList.h>
#include <zephel/core/ObjectListIterator.h>
#include <zephel/core/utility.h>
#include <zephel/path/PathManager.h>
#include <zephel/world/Box.h>
#include <zephel/world/Object.h>
#include <zephel/world/Vector.h>
#include <zephel/world/WorldManager.h>

namespace zp {

namespace {

// The boundary's extent in whole cells, truncated; never negative, and a
// float beyond int stays within it instead of overflowing the conversion.
int cellsIn(float extent) {
  if (!(extent > 0.0f)) return 0;
  if (extent >= 2147483520.0f) return INT_MAX;
  return static_cast<int>(extent);
}

// About 22 bytes a cell: a 4096 x 4096 world is the largest one searched.
constexpr size_t MAX_GRAPH_CELLS = size_t(1) << 24;

// A step to a neighbour: the square root of dx * dx + dy * dy, in double
// precision, rounded to float.
const float STRAIGHT_STEP = static_cast<float>(std::sqrt(1.0));
const float DIAGONAL_STEP = static_cast<float>(std::sqrt(2.0));

float straightLine(int dx, int dy) {
  double ddx = dx;
  double ddy = dy;
  return static_cast<float>(std::sqrt(ddx * ddx + ddy * ddy));
}

}  // namespace

PathFind::PathFind(Object* p_o, int start_x, int start_y, int goal_x, int goal_y, Object* p_target)
    : p_object(p_o),
      p_target(p_target),
      target_lost(false),
      start(start_x, start_y),
      goal(goal_x, goal_y),
      has_graph(false),
      graph_width(0),
      graph_height(0),
      open_count(0),
      next_sequence(0),
      blocked_stamp(0),
      found(false) {
  Box boundary = WorldManager::getInstance().getBoundary();
  int width = cellsIn(boundary.getHorizontal());
  int height = cellsIn(boundary.getVertical());
  size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);
  try {
    if (cells > MAX_GRAPH_CELLS) throw std::bad_alloc();
    // Nodes and discovery numbers stay unwritten until a search reaches them,
    // so a search that stays local never touches most of the memory.
    node_graph.reset(new PathNode[cells]);
    discovery.reset(new uint32_t[cells]);
    cell_state.assign(cells, NEW);
    blocked.assign(cells, UNKNOWN);
    has_graph = true;
    graph_width = width;
    graph_height = height;
    if (inGraph(start_x, start_y)) node_graph[index(start_x, start_y)].g = 0.0f;
  } catch (const std::bad_alloc&) {
    node_graph.reset();
    discovery.reset();
    cell_state = {};
    blocked = {};
    LogManager::getInstance().writeLog("PathFind::PathFind(): Error! unable to allocate node graph of %d x %d cells.",
                                       width, height);
  }
}

PathFind::~PathFind() = default;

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

bool PathFind::computeBlocked(int x, int y) const {
  ObjectList collisions =
      WorldManager::getInstance().getCollisions(p_object, Vector(static_cast<float>(x), static_cast<float>(y)));
  ObjectListIterator li(&collisions);
  for (li.first(); !li.isDone(); li.next()) {
    const Object* p_o = li.currentObject();
    if (p_o->getSolidness() != HARD) continue;
    // Only the first HARD object decides: one that holds the goal never
    // blocks, so a goal inside an obstacle stays reachable.
    Vector goal_position(static_cast<float>(goal.first), static_cast<float>(goal.second));
    return !boxContainsPosition(getWorldBox(p_o), goal_position);
  }
  return false;
}

bool PathFind::isBlocked(int x, int y) {
  Blocked& state = blocked[index(x, y)];
  if (state == UNKNOWN) state = computeBlocked(x, y) ? BLOCKED : FREE;
  return state == BLOCKED;
}

void PathFind::pushOpen(int x, int y) {
  int i = index(x, y);
  open_heap.push_back(OpenEntry{node_graph[i].f, discovery[i], x, y});
  std::push_heap(open_heap.begin(), open_heap.end(), LaterIsBetter());
}

bool PathFind::popOpen(int& x, int& y) {
  while (!open_heap.empty()) {
    OpenEntry top = open_heap.front();
    std::pop_heap(open_heap.begin(), open_heap.end(), LaterIsBetter());
    open_heap.pop_back();
    if (cell_state[index(top.x, top.y)] != OPEN) continue;
    x = top.x;
    y = top.y;
    return true;
  }
  return false;
}

int PathFind::cycleOnce() {
  try {
    return step();
  } catch (const std::bad_alloc&) {
    LogManager::getInstance().writeLog("PathFind::cycleOnce(): Error! out of memory.  Cannot find path.");
    return PATH_FAILED;
  }
}

int PathFind::step() {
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

  // Blocked states stay valid only while the world cannot change.
  unsigned long long stamp = PathManager::getInstance().getWorldStamp();
  if (stamp != blocked_stamp) {
    std::fill(blocked.begin(), blocked.end(), UNKNOWN);
    blocked_stamp = stamp;
  }

  int x;
  int y;
  if (!popOpen(x, y)) {
    x = start.first;
    y = start.second;
    if (!inGraph(x, y)) {
      LogManager::getInstance().writeLog(
          "PathFind::cycleOnce(): start cell (%d,%d) outside the world.  Cannot find path.", x, y);
      return PATH_FAILED;
    }
  } else {
    --open_count;
  }
  cell_state[index(x, y)] = CLOSED;

  if (x == goal.first && y == goal.second) found = true;
  if (p_target) {
    Box here = getWorldBox(p_object, Vector(static_cast<float>(x), static_cast<float>(y)));
    Box there = getWorldBox(p_target, Vector(static_cast<float>(goal.first), static_cast<float>(goal.second)));
    if (boxIntersectsBox(here, there)) {
      found = true;
      goal = {x, y};
    }
  }
  if (found) return PATH_FOUND;

  // The world cannot change during one step, so the boundary is read once;
  // cells beyond the storage allocated at the start are never entered.
  Box boundary = WorldManager::getInstance().getBoundary();
  int width = std::min(cellsIn(boundary.getHorizontal()), graph_width);
  int height = std::min(cellsIn(boundary.getVertical()), graph_height);
  float g = node_graph[index(x, y)].g;

  // Neighbours row by row from above, left to right: the order decides which
  // of two equally good cells is discovered, and so expanded, first.
  for (int dy = -1; dy <= 1; dy++) {
    for (int dx = -1; dx <= 1; dx++) {
      if (dx == 0 && dy == 0) continue;
      int nx = x + dx;
      int ny = y + dy;
      if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
      int i = index(nx, ny);
      if (cell_state[i] == CLOSED) continue;
      if (isBlocked(nx, ny)) continue;
      // A diagonal may pass one blocked corner, not two.
      if (dx != 0 && dy != 0 && isBlocked(nx, y) && isBlocked(x, ny)) continue;
      float g_new = (dx != 0 && dy != 0 ? DIAGONAL_STEP : STRAIGHT_STEP) + g;
      PathNode& node = node_graph[i];
      bool discovered = cell_state[i] != OPEN;
      // An equal cost replaces the recorded parent too.
      if (!discovered && g_new > node.g) continue;
      if (discovered) {
        cell_state[i] = OPEN;
        discovery[i] = next_sequence++;
        ++open_count;
      }
      float f_new = g_new + straightLine(goal.first - nx, goal.second - ny);
      // An unchanged f keeps the entry already queued.
      bool queue = discovered || f_new != node.f;
      node.parent_x = x;
      node.parent_y = y;
      node.g = g_new;
      node.f = f_new;
      if (queue) pushOpen(nx, ny);
    }
  }
  return open_count > 0 ? PATH_SEARCHING : PATH_FAILED;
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
    const PathNode& node = node_graph[index(cell.first, cell.second)];
    cell = {node.parent_x, node.parent_y};
  }
  nodes.push_back(Vector(static_cast<float>(start.first), static_cast<float>(start.second)));
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) path.addNode(*it);
  return path;
}

}  // namespace zp
