#include <zephel/world/WorldManager.h>

#include <algorithm>
#include <cmath>
#include <new>

#include <zephel/core/LogManager.h>
#include <zephel/core/LoopState.h>
#include <zephel/core/ObjectListIterator.h>
#include <zephel/core/utility.h>
#include <zephel/events/EventCollision.h>
#include <zephel/events/EventKeyboard.h>
#include <zephel/events/EventMouse.h>
#include <zephel/events/EventOut.h>
#include <zephel/events/EventStep.h>
#include <zephel/events/EventTimer.h>
#include <zephel/graphics/DisplayManager.h>
#include <zephel/world/Object.h>

namespace zp {

namespace {

// Every label that no other manager delivers, the game's own included, for
// Object::registerInterest.
Manager& getWorld() { return WorldManager::getInstance(); }
const bool claimed_0 = Manager::claim("", getWorld);

bool containsHard(const ObjectList& list) {
  ObjectListIterator li(&list);
  for (li.first(); !li.isDone(); li.next())
    if (li.currentObject()->getSolidness() == HARD) return true;
  return false;
}

}  // namespace

WorldManager::WorldManager()
    : next_timer_order(0),
      update_count(0),
      updated_pass(-1),
      in_update(false),
      p_deleting(nullptr),
      p_view_following(nullptr) {
  setType("WorldManager");
  // A terminal that changes its size changes the view's, its corner kept.
  DisplayManager::getInstance().setResizeListener([](int columns, int rows) {
    WorldManager& world_manager = getInstance();
    world_manager.setView(
        Box(world_manager.getView().getCorner(), static_cast<float>(columns), static_cast<float>(rows)));
  });
}

WorldManager& WorldManager::getInstance() {
  static WorldManager world_manager;
  return world_manager;
}

int WorldManager::startUp() {
  if (isStarted()) {
    LogManager::getInstance().writeLog("WorldManager::startup(): already started.");
    return 0;
  }
  deletions.clear();
  marked.clear();
  timers.clear();
  timer_counts.clear();
  next_timer_order = 0;
  update_count = 0;
  updated_pass = -1;
  boundary = Box(Vector(0.0f, 0.0f), 0.0f, 0.0f);
  setView(Box(Vector(0.0f, 0.0f), 0.0f, 0.0f));
  view_slack = Vector(0.0f, 0.0f);
  p_view_following = nullptr;
  if (scene_graph.startUp() == -1) {
    LogManager::getInstance().writeLog("WorldManager::startUp(): Error! Unable to startup Scenegraph");
    return -1;
  }
  Manager::startUp();
  LogManager::getInstance().writeLog(5, "WorldManager::startUp(): successfully started.");
  return 0;
}

void WorldManager::shutDown() {
  // Stopped first, so that objects created by destructors are refused.
  Manager::shutDown();
  ObjectList all = getAllObjects(true);
  ObjectListIterator li(&all);
  // One pass takes every object out of the lists at the end, rather than
  // each object searching the lists for itself.
  scene_graph.beginDeletions();
  for (li.first(); !li.isDone(); li.next()) {
    p_deleting = li.currentObject();
    delete p_deleting;
  }
  p_deleting = nullptr;
  scene_graph.endDeletions();
  // Marks made before (or during) the teardown point at deleted objects now.
  deletions.clear();
  marked.clear();
  timers.clear();
  timer_counts.clear();
  p_view_following = nullptr;
  scene_graph.shutDown();
  LogManager::getInstance().writeLog(5, "WorldManager::shutDown(): Successfully stopped.");
}

bool WorldManager::isValid(std::string event_name) const {
  if (event_name == KEYBOARD_EVENT || event_name == MSE_EVENT || event_name == STEP_EVENT) {
    LogManager::getInstance().writeLog("WorldManager::isValid(): WorldManager does not handle %s", event_name.c_str());
    return false;
  }
  if (event_name == OUT_EVENT || event_name == COLLISION_EVENT) {
    LogManager::getInstance().writeLog("WorldManager::isValid(): Event %s handled automatically.", event_name.c_str());
    return false;
  }
  return true;
}

int WorldManager::insertObject(Object* p_o) {
  if (p_o == nullptr) {
    LogManager::getInstance().writeLog("WorldManager::insertObject(): Error! No Object given.");
    return -1;
  }
  if (!isStarted()) {
    LogManager::getInstance().writeLog(2, "WorldManager::insertObject(): Warning! Not adding Object %d", p_o->getId());
    LogManager::getInstance().writeLog(2, "                              because WorldManager not started.");
    return -1;
  }
  return scene_graph.insertObject(p_o);
}

int WorldManager::removeObject(Object* p_o) {
  if (p_o == nullptr) {
    LogManager::getInstance().writeLog("WorldManager::removeObject(): Error! No Object given.");
    return -1;
  }
  // The view must not keep following an object that is going away.
  if (p_o == p_view_following) p_view_following = nullptr;
  cancelTimers(p_o);
  if (p_o == p_deleting) return scene_graph.removeDeletedObject(p_o);
  return scene_graph.removeObject(p_o);
}

int WorldManager::markForDelete(Object* p_o) {
  // Already on its way out, though no longer listed.
  if (p_o != nullptr && p_o == p_deleting) return 0;
  if (marked.count(p_o) != 0) return 0;
  bool added = false;
  try {
    added = marked.insert(p_o).second && deletions.insert(p_o) == 0;
  } catch (const std::bad_alloc&) {
    added = false;
  }
  if (!added) {
    marked.erase(p_o);
    LogManager::getInstance().writeLog(
        "WorldManager::markForDelete(): Error! unable to add Object %p to deletions list", static_cast<void*>(p_o));
    return -1;
  }
  // An object on its way out hears no more timers, even in this update.
  cancelTimers(p_o);
  return 0;
}

ObjectList WorldManager::getAllObjects(bool include_inactive) const {
  if (include_inactive) return scene_graph.activeObjects() + scene_graph.inactiveObjects();
  return scene_graph.activeObjects();
}

ObjectList WorldManager::getCollisions(const Object* p_o, Vector where) const {
  if (p_o == nullptr) {
    LogManager::getInstance().writeLog("WorldManager::getCollisions(): Error! No Object given.");
    return ObjectList();
  }
  return scene_graph.getCollisions(p_o, where);
}

ObjectList WorldManager::objectsAt(Vector cell) const {
  const Vector centre(std::floor(cell.getX() + 0.5f), std::floor(cell.getY() + 0.5f));
  ObjectList found;
  ObjectList active = scene_graph.activeObjects();
  ObjectListIterator li(&active);
  for (li.first(); !li.isDone(); li.next())
    if (boxContainsPosition(getWorldBox(li.currentObject()), centre)) found.insert(li.currentObject());
  return found;
}

int WorldManager::setTimer(Object* p_o, int steps, std::string name) {
  LogManager& log_manager = LogManager::getInstance();
  if (p_o == nullptr) {
    log_manager.writeLog("WorldManager::setTimer(): Error! No Object given.");
    return -1;
  }
  if (steps < 0) {
    log_manager.writeLog("WorldManager::setTimer(): Error! %d steps is negative.", steps);
    return -1;
  }
  if (p_o == p_deleting || marked.count(p_o) != 0) {
    log_manager.writeLog("WorldManager::setTimer(): Error! Object (id %d) is being deleted.", p_o->getId());
    return -1;
  }
  // Steps count from the update of the step under way: after it has run,
  // that is the one before the next. None is sent before the next update
  // that is still to begin, so that a handler setting 0 steps is not called
  // again in the same update.
  long long base = update_count;
  if (!in_update && update_count > 0 && updated_pass == LoopState::getInstance().getPassCount()) base--;
  const long long due = std::max(base + steps, in_update ? update_count + 1 : update_count);
  try {
    timers.emplace(std::make_pair(due, next_timer_order++), Timer{p_o, std::move(name)});
    timer_counts[p_o]++;
  } catch (const std::bad_alloc&) {
    log_manager.writeLog("WorldManager::setTimer(): Error! Out of memory. Timer not set.");
    return -1;
  }
  return 0;
}

int WorldManager::cancelTimers(const Object* p_o) {
  const auto counted = timer_counts.find(p_o);
  if (counted == timer_counts.end()) return 0;
  const int cancelled = counted->second;
  timer_counts.erase(counted);
  for (auto it = timers.begin(); it != timers.end();) {
    if (it->second.p_object == p_o)
      it = timers.erase(it);
    else
      ++it;
  }
  return cancelled;
}

int WorldManager::getTimerCount(const Object* p_o) const {
  const auto counted = timer_counts.find(p_o);
  return counted == timer_counts.end() ? 0 : counted->second;
}

void WorldManager::fireTimers() {
  // Timers set by the handlers below are due in later updates.
  while (!timers.empty()) {
    auto first = timers.begin();
    if (first->first.first > update_count) break;
    Timer timer = std::move(first->second);
    timers.erase(first);
    auto counted = timer_counts.find(timer.p_object);
    if (--counted->second == 0) timer_counts.erase(counted);
    if (!timer.p_object->isActive()) continue;
    EventTimer event(timer.name);
    timer.p_object->eventHandler(&event);
  }
}

Box WorldManager::getBoundary() const { return boundary; }

void WorldManager::setBoundary(Box new_boundary) { boundary = new_boundary; }

Box WorldManager::getView() const { return view; }

void WorldManager::setView(Box new_view) {
  view = new_view;
  DisplayManager::getInstance().setViewCorner(view.getCorner());
}

Vector WorldManager::getViewSlack() const { return view_slack; }

void WorldManager::setViewSlack(Vector new_view_slack) {
  if (new_view_slack.getX() < 0.0f || new_view_slack.getX() > 1.0f || new_view_slack.getY() < 0.0f ||
      new_view_slack.getY() > 1.0f)
    LogManager::getInstance().writeLog("WorldManager::setViewSlack(): Warning! view slack units out of range [0-1]");
  view_slack = new_view_slack;
}

void WorldManager::setViewPosition(Vector view_position) {
  // The boundary's corner is taken to be (0, 0): only its size counts.
  float x = view_position.getX() - view.getHorizontal() * 0.5f;
  if (view.getHorizontal() + x > boundary.getHorizontal()) x = boundary.getHorizontal() - view.getHorizontal();
  x = std::max(0.0f, x);
  float y = view_position.getY() - view.getVertical() * 0.5f;
  if (view.getVertical() + y > boundary.getVertical()) y = boundary.getVertical() - view.getVertical();
  y = std::max(0.0f, y);
  setView(Box(Vector(x, y), view.getHorizontal(), view.getVertical()));
}

int WorldManager::setViewFollowing(Object* p_new_view_following) {
  p_view_following = p_new_view_following;
  if (p_view_following != nullptr) setViewPosition(p_view_following->getPosition());
  return 0;
}

Object* WorldManager::getViewFollowing() const { return p_view_following; }

SceneGraph& WorldManager::getSceneGraph() { return scene_graph; }

int WorldManager::moveObject(Object* p_o, Vector where) {
  if (p_o == nullptr) {
    LogManager::getInstance().writeLog("WorldManager::moveObject(): Error! No Object given.");
    return -1;
  }
  if (p_o->isSolid()) {
    ObjectList collisions = getCollisions(p_o, where);

    if (!collisions.isEmpty() && p_o->getSolidness() == HARD && p_o->getAvoidCollisions()) {
      Object* p_hard = nullptr;
      ObjectListIterator li(&collisions);
      for (li.first(); !li.isDone() && p_hard == nullptr; li.next())
        if (li.currentObject()->getSolidness() == HARD) p_hard = li.currentObject();
      if (p_hard != nullptr) {
        // Keep the part of the motion that runs along the obstacle's side.
        Vector normal = getNormal(p_o, p_hard);
        Vector d = p_o->getDirection();
        Vector slide(d.getX() * std::fabs(normal.getY()), d.getY() * std::fabs(normal.getX()));
        if (static_cast<double>(std::fabs(normal.getX())) == 1.0 &&
            static_cast<double>(std::fabs(normal.getY())) == 1.0)
          slide.setX(-slide.getX());
        slide.normalize();
        slide.scale(p_o->getSpeed());
        Vector sidestep = p_o->getPosition() + slide;
        ObjectList sidestep_collisions = getCollisions(p_o, sidestep);
        if (containsHard(sidestep_collisions)) {
          LogManager::getInstance().writeLog(
              5, "WorldManager::moveObject(): Double collision. Object (avoid obstacles) cannot move.");
          return -1;
        }
        collisions = sidestep_collisions;
        where = sidestep;
      }
    }

    if (!collisions.isEmpty()) {
      bool allowed = true;
      ObjectListIterator li(&collisions);
      for (li.first(); !li.isDone(); li.next()) {
        Object* p_other = li.currentObject();
        EventCollision collision(p_o, p_other, where);
        p_o->eventHandler(&collision);
        p_other->eventHandler(&collision);
        if (p_o->getSolidness() == HARD && p_other->getSolidness() == HARD) allowed = false;
        if (p_o->getNoSoft() && p_other->getSolidness() == SOFT) allowed = false;
      }
      if (!allowed) return -1;
    }
  }

  Box old_box = getWorldBox(p_o);
  p_o->setPosition(where);
  Box new_box = getWorldBox(p_o);
  if (boxIntersectsBox(old_box, boundary) && !boxIntersectsBox(new_box, boundary)) {
    EventOut out;
    p_o->eventHandler(&out);
  }

  if (p_o == p_view_following) {
    float cx = view.getCorner().getX() + view.getHorizontal() * 0.5f;
    float cy = view.getCorner().getY() + view.getVertical() * 0.5f;
    float left = cx - view.getHorizontal() * view_slack.getX() * 0.5f;
    float right = cx + view.getHorizontal() * view_slack.getX() * 0.5f;
    float top = cy - view.getVertical() * view_slack.getY() * 0.5f;
    float bottom = cy + view.getVertical() * view_slack.getY() * 0.5f;
    Vector p = p_o->getPosition();
    if (left > p.getX())
      cx -= left - p.getX();
    else if (p.getX() > right)
      cx += p.getX() - right;
    if (top > p.getY())
      cy -= top - p.getY();
    else if (p.getY() > bottom)
      cy += p.getY() - bottom;
    setViewPosition(Vector(cx, cy));
  }
  return 0;
}

void WorldManager::update() {
  // A copy: objects created now wait for the next step, and handlers may
  // change the lists freely while it is walked. A handler that updates the
  // world again gets a copy of its own.
  std::vector<Object*> own_copy;
  std::vector<Object*>& active = in_update ? own_copy : update_objects;
  bool outermost = !in_update;
  in_update = true;
  scene_graph.copyActiveObjects(active);
  // After the copy: what a timer's handler makes waits for the next step,
  // as with every other handler.
  if (outermost) fireTimers();
  const size_t count = active.size();
  for (size_t i = 0; i < count; i++) {
    // Objects lie far apart in memory: ask a few steps ahead for the lines
    // that moving one reads (its box, position, velocity and flags).
    constexpr size_t AHEAD = 4;
    if (i + AHEAD < count) {
      const char* p_ahead = reinterpret_cast<const char*>(active[i + AHEAD]);
      __builtin_prefetch(p_ahead);
      __builtin_prefetch(p_ahead + 64);
    }
    Object* p_o = active[i];
    Vector next = p_o->predictPosition();
    if (next != p_o->getPosition()) moveObject(p_o, next);
    p_o->followPath();
    p_o->applyAcceleration();
  }
  if (outermost) {
    in_update = false;
    update_count++;
    updated_pass = LoopState::getInstance().getPassCount();
  }

  // The live list: a destructor that marks another object gets it deleted in
  // this same pass, and marking twice never adds twice. Each entry leaves the
  // list before its object goes, so that an object made at a freed address
  // and marked now is not taken for one marked already.
  if (deletions.isEmpty()) return;
  Object* p_outer_deleting = p_deleting;
  scene_graph.beginDeletions();
  while (!deletions.isEmpty()) {
    ObjectListIterator di(&deletions);
    p_deleting = di.currentObject();
    deletions.remove(p_deleting);
    marked.erase(p_deleting);
    delete p_deleting;
  }
  p_deleting = p_outer_deleting;
  scene_graph.endDeletions();
}

void WorldManager::draw() {
  for (int altitude = 0; altitude <= MAX_ALTITUDE; altitude++) {
    ObjectList visible = scene_graph.visibleObjects(altitude);
    ObjectListIterator li(&visible);
    for (li.first(); !li.isDone(); li.next()) {
      Object* p_o = li.currentObject();
      if (p_o->isAlwaysInView() || boxIntersectsBox(getWorldBox(p_o), view)) p_o->draw();
    }
  }
}

Vector worldToView(Vector world_position) { return world_position - WorldManager::getInstance().getView().getCorner(); }

Vector viewToWorld(Vector view_position) { return view_position + WorldManager::getInstance().getView().getCorner(); }

Vector getNormal(const Object* p_o1, const Object* p_o2) {
  if (p_o1 == nullptr || p_o2 == nullptr) {
    LogManager::getInstance().writeLog("getNormal(): Error! No Object given. Returning (0,0).");
    return Vector(0, 0);
  }
  Vector step = p_o1->getVelocity();
  Vector safe = p_o1->getPosition();
  Box box2 = getWorldBox(p_o2);

  // The scalings accumulate on purpose: each pass scales the step already
  // scaled by the passes before it.
  float c = 0.5f;
  float half_power = 1.0f;
  for (int k = 1; k <= 7; k++) {
    half_power *= 0.5f;
    step.scale(c);
    Vector test = p_o1->getPosition() + step;
    if (boxIntersectsBox(getWorldBox(p_o1, test), box2)) {
      c -= half_power;
    } else {
      safe = test;
      c += half_power;
    }
  }

  Box box1 = getWorldBox(p_o1, safe);
  float x2 = box2.getCorner().getX();
  float y2 = box2.getCorner().getY();
  float w = box2.getHorizontal();
  float h = box2.getVertical();
  // Sides before corners: a box that touches only a corner point meets a side
  // probe first.
  const struct {
    float x;
    float y;
    Vector normal;
  } probes[] = {
      {x2, y2 - h, Vector(0, -1)},     {x2, y2 + h, Vector(0, 1)},       {x2 - w, y2, Vector(-1, 0)},
      {x2 + w, y2, Vector(1, 0)},      {x2 - w, y2 - h, Vector(-1, -1)}, {x2 + w, y2 - h, Vector(1, -1)},
      {x2 - w, y2 + h, Vector(-1, 1)}, {x2 + w, y2 + h, Vector(1, 1)},
  };
  for (const auto& probe : probes)
    if (boxIntersectsBox(Box(Vector(probe.x, probe.y), w, h), box1)) return probe.normal;

  LogManager::getInstance().writeLog("getNormal(): collision not detected. Returning (0,0).");
  return Vector(0, 0);
}

}  // namespace zp
