/*
 * Describes a game object with its place, motion, look, solidness and event interests, and files
 * it with the world from construction to destruction. Setters for attributes the scene graph
 * indexes ask the graph first, and change the field only when the graph accepts. Every change
 * raises a per-attribute modified flag. A path search is made here, registered with the path
 * manager and owned by the object. A path event hands back the path, which followPath then walks
 * one node at a time.
 */
#include "Object.h"

#include <new>

#include "Event.h"
#include "EventKeyboard.h"
#include "EventMouse.h"
#include "EventNetwork.h"
#include "EventPath.h"
#include "EventStep.h"
#include "GameManager.h"
#include "InputManager.h"
#include "LogManager.h"
#include "NetworkManager.h"
#include "PathFind.h"
#include "PathManager.h"
#include "ResourceManager.h"
#include "SceneGraph.h"
#include "WorldManager.h"
#include "utility.h"

namespace zp {

namespace {

// Ids are never reused, so the counter only ever grows.
int next_object_id = 1;

// The manager that produces events of the label.
Manager& managerFor(const std::string& event_name) {
  // Interests are sent to the manager that raises those events. Any label not listed here goes to
  // the world manager.
  if (event_name == KEYBOARD_EVENT || event_name == MSE_EVENT) return InputManager::getInstance();
  if (event_name == STEP_EVENT) return GameManager::getInstance();
  if (event_name == NETWORK_EVENT || event_name == KEYBOARD_NETWORK_EVENT || event_name == MOUSE_NETWORK_EVENT ||
      event_name == CUSTOM_NETWORK_EVENT)
    return NetworkManager::getInstance();
  return WorldManager::getInstance();
}

}  // namespace

Object::Object()
    : id(next_object_id++),
      type("(Undefined)"),
      is_active(true),
      is_visible(true),
      box(Vector(-0.5f, -0.5f), 0.99f, 0.99f),
      position(1.0f, 1.0f),
      direction(0.0f, 0.0f),
      speed(0.0f),
      acceleration(0.0f, 0.0f),
      altitude(2),
      solidness(HARD),
      no_soft(false),
      event_count(0),
      p_path_find(nullptr),
      follow_path(false),
      avoid_collisions(false) {
  // Every flag starts raised, so a new object reads as modified in every attribute.
  for (bool& flag : modified) flag = true;
  shape.setType(SHAPE_NONE);
  // Insertion comes last, so the world files the object with its defaults: position (1, 1),
  // altitude 2, HARD.
  WorldManager::getInstance().insertObject(this);
}

Object::~Object() {
  // Latest interest first. An interest the manager no longer knows is dropped
  // all the same, so that this always ends.
  while (event_count > 0) {
    // On success unregisterInterest lowers the count itself. On failure the loop lowers it here.
    if (unregisterInterest(event_name[event_count - 1]) != 0) event_count--;
  }
  endPathFind();
  // Searches heading for this object must not touch it once it is gone.
  PathManager::getInstance().removeTarget(this);
  WorldManager::getInstance().removeObject(this);
}

int Object::getId() const { return id; }

std::string Object::getType() const { return type; }

void Object::setType(std::string new_type) {
  // The scene graph is told before the field changes, while the object still holds its old type.
  WorldManager::getInstance().getSceneGraph().updateType(this, new_type);
  type = new_type;
  modified[TYPE] = true;
}

bool Object::isActive() const { return is_active; }

int Object::setActive(bool active) {
  if (active == is_active) return 0;
  // If the graph refuses, the call returns -1 and the flag stays as it was, so the object and the
  // graph still agree.
  if (WorldManager::getInstance().getSceneGraph().updateActive(this, active) != 0) return -1;
  is_active = active;
  modified[ACTIVE] = true;
  return 0;
}

bool Object::isVisible() const { return is_visible; }

int Object::setVisible(bool visible) {
  if (visible == is_visible) return 0;
  if (WorldManager::getInstance().getSceneGraph().updateVisible(this, visible) != 0) return -1;
  is_visible = visible;
  modified[VISIBLE] = true;
  return 0;
}

Box Object::getBox() const { return box; }

void Object::setBox(Box new_box) {
  // An equal box returns at once: no refiling and no modified flag.
  if (new_box == box) return;
  SceneGraph& scene_graph = WorldManager::getInstance().getSceneGraph();
  // Only an object that was filed is filed again: one the world refused at
  // construction must stay out of it, or the world would come to own it.
  bool was_filed = scene_graph.removeObject(this) == 0;
  box = new_box;
  if (was_filed) scene_graph.insertObject(this);
  modified[BOX] = true;
}

Vector Object::getPosition() const { return position; }

int Object::setPosition(Vector new_position) {
  // The graph's result is not checked: this always returns 0.
  if (new_position == position) return 0;
  WorldManager::getInstance().getSceneGraph().updatePosition(this, new_position);
  position = new_position;
  modified[POSITION] = true;
  return 0;
}

Vector Object::getDirection() const { return direction; }

float Object::getSpeed() const { return speed; }

Vector Object::getVelocity() const {
  Vector velocity = direction;
  velocity.scale(speed);
  return velocity;
}

void Object::setVelocity(Vector new_velocity) {
  // Velocity is kept as a speed and a unit direction. For example, (3, 4) gives speed 5 and
  // direction (0.6, 0.8).
  speed = new_velocity.getMagnitude();
  new_velocity.normalize();
  direction = new_velocity;
  modified[SPEED] = true;
  modified[DIRECTION] = true;
}

void Object::setDirectionTo(Vector target) {
  Vector new_direction = target - position;
  new_direction.normalize();
  // Only the direction changes: the speed stays, and no modified flag is raised.
  direction = new_direction;
}

Vector Object::getAcceleration() const { return acceleration; }

void Object::setAcceleration(Vector new_acceleration) {
  acceleration = new_acceleration;
  modified[ACCELERATION] = true;
}

int Object::getAltitude() const { return altitude; }

int Object::setAltitude(int new_altitude) {
  if (new_altitude == altitude) return 0;
  // Values outside 0 to MAX_ALTITUDE are logged and refused before the scene graph is asked.
  if (!valueInRange(static_cast<float>(new_altitude), 0.0f, static_cast<float>(MAX_ALTITUDE))) {
    LogManager::getInstance().writeLog("Object::setAltitude(): Altitude %d not in range [%d,%d].  Ignored.",
                                       new_altitude, 0, MAX_ALTITUDE);
    return -1;
  }
  if (WorldManager::getInstance().getSceneGraph().updateAltitude(this, new_altitude) != 0) return -1;
  altitude = new_altitude;
  modified[ALTITUDE] = true;
  return 0;
}

Solidness Object::getSolidness() const { return solidness; }

int Object::setSolidness(int new_solidness) {
  if (new_solidness == solidness) return 0;
  // The check relies on HARD to SPECTRAL being consecutive values. Any int outside them is
  // refused.
  if (new_solidness < HARD || new_solidness > SPECTRAL) {
    LogManager::getInstance().writeLog("Object::setSolidness(): Solidness %d not one of HARD, SOFT or SPECTRAL.",
                                       new_solidness);
    return -1;
  }
  if (WorldManager::getInstance().getSceneGraph().updateSolidness(this, new_solidness) != 0) return -1;
  solidness = static_cast<Solidness>(new_solidness);
  modified[SOLIDNESS] = true;
  return 0;
}

bool Object::isSolid() const { return solidness == HARD || solidness == SOFT; }

bool Object::getNoSoft() const { return no_soft; }

void Object::setNoSoft(bool new_no_soft) {
  no_soft = new_no_soft;
  modified[NO_SOFT] = true;
}

bool Object::getAvoidCollisions() const { return avoid_collisions; }

void Object::setAvoidCollisions(bool new_avoid_collisions) {
  avoid_collisions = new_avoid_collisions;
  modified[AVOID_COLLISIONS] = true;
}

Animation Object::getAnimation() const { return animation; }

void Object::setAnimation(Animation new_animation, bool also_box) {
  animation = new_animation;
  modified[ANIMATION] = true;
  if (also_box) {
    // With also_box, the box is written straight into the field rather than through setBox, so the
    // scene graph is not refiled.
    box = animation.getBox();
    modified[BOX] = true;
  }
}

int Object::setSprite(std::string sprite_label) {
  Sprite* p_sprite = ResourceManager::getInstance().getSprite(sprite_label);
  if (p_sprite == nullptr) {
    LogManager::getInstance().writeLog("Object::setSprite(): Warning! Sprite '%s' not found", sprite_label.c_str());
    return -1;
  }
  animation.setSprite(p_sprite);
  // setSprite goes through setBox, so a filed object is refiled with the sprite's box.
  setBox(animation.getBox());
  return 0;
}

Shape Object::getShape() const { return shape; }

void Object::setShape(Shape new_shape) {
  shape = new_shape;
  modified[SHAPE] = true;
}

Path Object::getPath() const { return path; }

void Object::setPath(Path new_path) {
  path = new_path;
  modified[PATH] = true;
}

bool Object::getFollowPath() const { return follow_path; }

void Object::setFollowPath(bool new_follow_path) {
  follow_path = new_follow_path;
  // Whenever nodes remain, the object turns toward the current node, whether following is being
  // turned on or off.
  if (!path.isDone()) setDirectionTo(path.getCurrentNode());
  modified[FOLLOW_PATH] = true;
}

bool Object::isModified(Attribute attribute) const {
  // An out-of-range attribute is logged and reads as not modified.
  if (attribute < 0 || attribute >= ATTRIBUTE_COUNT) {
    LogManager::getInstance().writeLog("Object::isModified(): Error! Attribute %d not in range [%d,%d].",
                                       static_cast<int>(attribute), 0, ATTRIBUTE_COUNT - 1);
    return false;
  }
  return modified[attribute];
}

int Object::getEventCount() const { return event_count; }

int Object::registerInterest(std::string event_name_in) {
  if (event_count >= MAX_OBJ_EVENTS) {
    LogManager::getInstance().writeLog("Object::registerInterest(): maximum (%d) reached, cannot register for event '%s'",
                                       MAX_OBJ_EVENTS, event_name_in.c_str());
    return -1;
  }
  // The manager must accept the interest before it is recorded. A refusal leaves the array and the
  // count unchanged.
  if (managerFor(event_name_in).registerInterest(this, event_name_in) != 0) return -1;
  event_name[event_count] = event_name_in;
  event_count++;
  modified[EVENTS] = true;
  return 0;
}

int Object::unregisterInterest(std::string event_name_in) {
  int i = 0;
  while (i < event_count && event_name[i] != event_name_in) i++;
  if (i == event_count) {
    LogManager::getInstance().writeLog("Object::unregisterInterest(): event '%s' not previously registered",
                                       event_name_in.c_str());
    return -1;
  }
  if (managerFor(event_name_in).unregisterInterest(this, event_name_in) != 0) return -1;
  // Later names shift down one place, so the remaining interests keep their order.
  for (int j = i; j < event_count - 1; j++) event_name[j] = event_name[j + 1];
  event_count--;
  event_name[event_count].clear();
  modified[EVENTS] = true;
  return 0;
}

int Object::eventHandler(const Event* p_event) {
  // Only path events are handled here; all others return 0.
  if (p_event->getType() != PATH_EVENT) return 0;
  const EventPath* p_path_event = dynamic_cast<const EventPath*>(p_event);
  if (!p_path_event) {
    LogManager::getInstance().writeLog("Object::eventHandler(): Error! Dynamic cast to EventPath failed.");
    return 0;
  }
  // When no path was found, the current path is left as it is. The search is ended either way.
  if (p_path_event->getResult() == PATH_FOUND) {
    setPath(p_path_event->getPath());
    setFollowPath(true);
  }
  endPathFind();
  return 1;
}

int Object::findPath(Vector goal) {
  // The goal cell comes from PathFind::cellOf. There is no target object to track.
  return startPathFind(PathFind::cellOf(goal.getX()), PathFind::cellOf(goal.getY()), nullptr);
}

int Object::findPath(Object* p_target) {
  if (!p_target) {
    LogManager::getInstance().writeLog("Object::findPath(): Error! no target object.");
    return -1;
  }
  Vector goal = p_target->getPosition();
  return startPathFind(PathFind::cellOf(goal.getX()), PathFind::cellOf(goal.getY()), p_target);
}

PathFind* Object::getPathFind() const { return p_path_find; }

int Object::startPathFind(int goal_x, int goal_y, Object* p_target) {
  PathFind* p_new = nullptr;
  try {
    p_new = new PathFind(this, PathFind::cellOf(position.getX()), PathFind::cellOf(position.getY()), goal_x, goal_y,
                         p_target);
  } catch (const std::bad_alloc&) {
    LogManager::getInstance().writeLog("Object::findPath(): Error! unable to allocate path search.");
    return -1;
  }
  // The new search is registered before the old one ends. If registration fails, the old search
  // stays in place and the new one is freed.
  if (PathManager::getInstance().addPathFind(p_new) != 0) {
    delete p_new;
    return -1;
  }
  endPathFind();
  p_path_find = p_new;
  return 0;
}

void Object::endPathFind() {
  if (!p_path_find) return;
  // The search leaves the path manager before it is deleted, so the manager holds no freed
  // pointer.
  PathManager::getInstance().removePathFind(p_path_find);
  delete p_path_find;
  p_path_find = nullptr;
}

int Object::draw() {
  int result = animation.draw(position);
  // The shape is drawn over the animation. Only the animation's result is returned.
  if (shape.getType() != SHAPE_NONE) shape.draw(position);
  return result;
}

// This is where one more step at the current velocity would put the object.
Vector Object::predictPosition() const { return position + getVelocity(); }

void Object::followPath() {
  if (!follow_path) return;
  while (!path.isDone()) {
    Vector node = path.getCurrentNode();
    // Within three quarters of a step the object snaps onto the node.
    float three_steps = speed * 3.0f;
    // The reach is 0.75 × speed; speed 2 gives 1.5. Each node within reach is snapped to, so one
    // call can pass several close nodes.
    double reach = static_cast<double>(three_steps) * 0.25;
    if (static_cast<double>(distance(position, node)) > reach) {
      setDirectionTo(node);
      return;
    }
    setPosition(node);
    path.next();
    modified[PATH] = true;
  }
  // With the path used up, a zero direction stops the object but keeps its speed. Since the path
  // is done, setFollowPath(false) sets no new direction.
  direction = Vector(0.0f, 0.0f);
  setFollowPath(false);
}

void Object::applyAcceleration() {
  // A zero acceleration returns without raising any modified flag.
  if (acceleration == Vector(0.0f, 0.0f)) return;
  Vector velocity = getVelocity();
  velocity += acceleration;
  speed = velocity.getMagnitude();
  velocity.normalize();
  direction = velocity;
  modified[SPEED] = true;
  modified[DIRECTION] = true;
}

Box getWorldBox(const Object* p_o) { return getWorldBox(p_o, p_o->getPosition()); }

Box getWorldBox(const Object* p_o, Vector where) {
  Box world_box = p_o->getBox();
  // The box corner is relative to the position. The default corner (-0.5, -0.5) at position (1, 1)
  // gives a world corner of (0.5, 0.5).
  world_box.setCorner(world_box.getCorner() + where);
  return world_box;
}

}  // namespace zp
