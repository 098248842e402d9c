/*
 * Implements the base world object: its id, flags, geometry, motion, look, event interests and
 * path following, and how it is written to and read from attribute text. Each setter that changes
 * a value also sets that attribute's entry in `modified`. serialize writes the selected attributes
 * and clears their flags. deserialize pulls items out of a record through the shared match cache
 * and routes most of them through the setters, so the scene graph sees every change. The
 * constructor files the object with the world manager, and the destructor undoes every
 * registration before removing it.
 */
#include <zephel/world/Object.h>

#include <climits>
#include <cmath>
#include <new>

#include <zephel/core/LogManager.h>
#include <zephel/core/utility.h>
#include <zephel/core/utf8.h>
#include <zephel/core/Event.h>
#include <zephel/events/EventPath.h>
#include <zephel/resources/ResourceManager.h>
#include <zephel/world/SceneGraph.h>
#include <zephel/world/WorldManager.h>
#include "world/PathService.h"

namespace zp {

namespace {

// Ids are never reused, so the counter only ever grows. It is wider than an id
// so that a record carrying the largest id cannot make it wrap.
long long next_object_id = 1;

// Hands out 1, 2, 3 and so on. Once the counter has passed INT_MAX, the counter is not advanced
// again, so every later call warns and returns INT_MAX.
int takeNextId() {
  if (next_object_id > INT_MAX) {
    // Only a record that carried the largest id gets here.
    LogManager::getInstance().writeLog("Object::Object(): Warning! No object ids left; id %d given again.", INT_MAX);
    return INT_MAX;
  }
  // The value is at most INT_MAX here, so the cast keeps it. The post-increment returns the old
  // value: with a counter of 5, this returns 5 and leaves 6.
  return static_cast<int>(next_object_id++);
}

// Records come from peers and files: a value that is no finite number (no
// writer produces one) must not become a position, speed or size.
bool finiteOrWarn(const char* key, float value) {
  if (std::isfinite(value)) return true;
  LogManager::getInstance().writeLog("Object::deserialize(): Warning! %s is not a finite number. Ignored.", key);
  return false;
}

// A text item as its writer had it (escapeValue), when it is UTF-8: records
// come from peers and files, and their text reaches the screen and the log.
bool textOrWarn(const std::string& key, const std::string& value, std::string& text) {
  // Unescapes first, so the UTF-8 test covers the bytes that will actually be used. `text` is
  // overwritten even when the test fails.
  text = unescapeValue(value);
  size_t bad_offset = 0;
  if (isUtf8(text, bad_offset)) return true;
  LogManager::getInstance().writeLog("Object::deserialize(): Warning! %s is not UTF-8 at byte %zu. Ignored.",
                                     key.c_str(), bad_offset);
  return false;
}

// The nodes of a path value, "x y|" per node. Reading stops at the first node
// without a space between its coordinates, or with a coordinate that is no
// finite number; the nodes before it are kept.
Path readPath(const std::string& value) {
  LogManager& log_manager = LogManager::getInstance();
  Path new_path;
  std::size_t start = 0;
  while (start < value.size()) {
    std::size_t bar = value.find('|', start);
    std::string node = value.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    std::size_t first = node.find_first_not_of(' ');
    std::size_t last = node.find_last_not_of(' ');
    // Trims spaces at both ends, so " 3 4 " becomes "3 4". A node of nothing but spaces becomes
    // "", which then fails the space test.
    node = first == std::string::npos ? "" : node.substr(first, last - first + 1);
    std::size_t space = node.find(' ');
    // A node counts only when a bar closes it, so the last node of a value must also end in '|'.
    bool good = bar != std::string::npos && space != std::string::npos;
    float x = 0;
    float y = 0;
    if (good) {
      x = parseFloat(node.substr(0, space));
      y = parseFloat(node.substr(space + 1));
      good = std::isfinite(x) && std::isfinite(y);
    }
    if (!good) {
      // A trailing node without its bar is reported too, rather than dropped unseen.
      if (bar != std::string::npos || !node.empty()) {
        log_manager.writeLog("Object::deserialize(): malformed node %s.", value.c_str() + start);
        log_manager.writeLog("\tNot added.");
      }
      break;
    }
    new_path.addNode(Vector(x, y));
    // Only reached when `bar` was found, so this never steps past npos.
    start = bar + 1;
  }
  return new_path;
}

}  // namespace

// "ALL" wins over the flag, and a named list ignores the flag altogether, so an unchanged
// attribute is still written when it is named. Example: the selection "POSITION,SPEED," matches
// the names "POSITION" and "SPEED".
bool attributeSelected(const std::string& selection, const std::string& name, bool is_modified) {
  if (selection == "ALL") return true;
  if (selection.empty()) return is_modified;
  return selection.find(name + ",") != std::string::npos;
}

// The box's corner at (-0.5,-0.5) and its 0.99 sides centre it on the position.
Object::Object()
    : id(takeNextId()),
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
      follow_path(false),
      avoid_collisions(false),
      event_count(0),
      p_path_find(nullptr) {
  // Every flag starts set, so the first serialize with an empty selection writes every attribute.
  for (bool& flag : modified) flag = true;
  shape.setType(SHAPE_NONE);
  // Filing comes last, so the world gets an object whose fields are all set. The world may refuse
  // it, which setBox takes into account.
  WorldManager::getInstance().insertObject(this);
}

Object::~Object() {
  // Latest interest first. An interest the manager no longer knows is dropped
  // all the same, so that this always ends.
  while (event_count > 0) {
    // When unregisterInterest succeeds, it shifts the names and lowers event_count itself. When it
    // fails, this line lowers it. So each pass shrinks the count by one.
    if (unregisterInterest(event_name[event_count - 1]) != 0) event_count--;
  }
  // Ends this object's own search. The next line deals with other objects' searches that target
  // it.
  endPathFind();
  // Searches heading for this object must not touch it once it is gone.
  if (PathService* p_service = PathService::get()) p_service->removeTarget(this);
  WorldManager::getInstance().removeObject(this);
}

int Object::getId() const { return id; }

std::string Object::getType() const { return type; }

void Object::setType(std::string new_type) {
  // The scene graph is told while `type` still holds the old value. The field and its flag change
  // whatever the graph returns, even when the type is the same.
  WorldManager::getInstance().getSceneGraph().updateType(this, new_type);
  type = new_type;
  modified[TYPE] = true;
}

bool Object::isActive() const { return is_active; }

int Object::setActive(bool active) {
  // An unchanged value returns 0 without touching the graph or the flag. If the graph refuses, the
  // result is -1 and the object keeps its old state.
  if (active == is_active) return 0;
  if (WorldManager::getInstance().getSceneGraph().updateActive(this, active) != 0) return -1;
  is_active = active;
  modified[ACTIVE] = true;
  return 0;
}

bool Object::isVisible() const { return is_visible; }

int Object::setVisible(bool visible) {
  // Same pattern as setActive: no-op on an unchanged value, and -1 with nothing changed when the
  // graph refuses.
  if (visible == is_visible) return 0;
  if (WorldManager::getInstance().getSceneGraph().updateVisible(this, visible) != 0) return -1;
  is_visible = visible;
  modified[VISIBLE] = true;
  return 0;
}

Box Object::getBox() const { return box; }

void Object::setBox(Box new_box) {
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
  // Here the move always succeeds. The graph's result is not consulted and 0 is returned;
  // overrides may refuse a move.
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
  // Example: a direction of (0.6,0.8) with a speed of 10 gives a velocity of (6,8).
  velocity.scale(speed);
  return velocity;
}

int Object::setSpeed(float new_speed) {
  // A negative speed would turn the object round, which is the direction's
  // business.
  if (!std::isfinite(new_speed) || new_speed < 0.0f) {
    LogManager::getInstance().writeLog("Object::setSpeed(): Error! Speed %g is negative or not finite. Ignored.",
                                       static_cast<double>(new_speed));
    return -1;
  }
  speed = new_speed;
  modified[SPEED] = true;
  return 0;
}

void Object::setVelocity(Vector new_velocity) {
  // Splits the velocity into a length and a unit direction. (6,8) gives a speed of 10 and a
  // direction of (0.6,0.8).
  speed = new_velocity.getMagnitude();
  new_velocity.normalize();
  direction = new_velocity;
  modified[SPEED] = true;
  modified[DIRECTION] = true;
}

void Object::setDirectionTo(Vector target) {
  Vector new_direction = target - position;
  new_direction.normalize();
  // The speed is kept and no flag is set, so this direction goes out only once something else
  // marks DIRECTION.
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
  // The range is inclusive: 0 through MAX_ALTITUDE (4) pass. A value of 5 is logged, -1 is
  // returned, and the altitude stays as it was.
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

// Takes an int, so numbers from a record can be checked before they are cast to Solidness. For
// example, 3 is logged and refused.
int Object::setSolidness(int new_solidness) {
  if (new_solidness == solidness) return 0;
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

// Only SPECTRAL counts as not solid.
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
    // The box is assigned directly rather than through setBox, so the object is not removed from
    // and re-inserted into the graph.
    box = animation.getBox();
    modified[BOX] = true;
    // No re-filing in the lists, but the collision index keeps world boxes and
    // must see the new one.
    WorldManager::getInstance().getSceneGraph().updatePosition(this, position);
  }
}

// On an unknown label the animation is left as it was. Otherwise the box goes through setBox, so
// it is re-filed and flagged only when it differs.
int Object::setSprite(std::string sprite_label) {
  Sprite* p_sprite = ResourceManager::getInstance().getSprite(sprite_label);
  if (p_sprite == nullptr) {
    LogManager::getInstance().writeLog("Object::setSprite(): Warning! Sprite '%s' not found", sprite_label.c_str());
    return -1;
  }
  animation.setSprite(p_sprite);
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
  // Turns the object toward the current node even when following is being switched off, as long as
  // nodes remain.
  if (!path.isDone()) setDirectionTo(path.getCurrentNode());
  modified[FOLLOW_PATH] = true;
}

bool Object::isModified(Attribute attribute) const {
  // Guards the array index, since an Attribute may come from a cast int.
  if (attribute < 0 || attribute >= ATTRIBUTE_COUNT) {
    LogManager::getInstance().writeLog("Object::isModified(): Error! Attribute %d not in range [%d,%d].",
                                       static_cast<int>(attribute), 0, ATTRIBUTE_COUNT - 1);
    return false;
  }
  return modified[attribute];
}

bool Object::isModified() const {
  for (int i = 0; i < ATTRIBUTE_COUNT; i++) {
    // Logs each flag at level 20, up to and including the first one set, and then stops.
    LogManager::getInstance().writeLog(20, "Object::isModified(): %d is %s", i, modified[i] ? "true" : "false");
    if (modified[i]) return true;
  }
  return false;
}

std::string Object::serialize(std::string selection) {
  LogManager& log_manager = LogManager::getInstance();
  log_manager.writeLog(20, "Object::serialize(): attr is '%s'", selection.c_str());
  // Names are matched with their comma. So "SPEED" without one selects nothing, while "SPEED,"
  // works.
  if (!selection.empty() && selection != "ALL" && selection.back() != ',')
    log_manager.writeLog("Object::serialize(): Warning! Attribute '%s' missing trailing ','", selection.c_str());

  // Writing an attribute clears its flag.
  auto take = [&](Attribute attribute, const char* name) {
    // An attribute that is not selected keeps its flag, so the change is still pending for a later
    // call with an empty selection.
    if (!attributeSelected(selection, name, modified[attribute])) return false;
    modified[attribute] = false;
    return true;
  };
  std::string result;
  if (take(ID, "ID")) result += "id:" + toString(id) + ",";
  if (take(ACTIVE, "ACTIVE")) result += "is_active:" + toString(is_active) + ",";
  if (take(VISIBLE, "VISIBLE")) result += "is_visible:" + toString(is_visible) + ",";
  // The count comes first, then each name keyed by its index. deserialize looks the names up by
  // these same keys and unescapes them through textOrWarn.
  if (take(EVENTS, "EVENTS")) {
    result += "event_count:" + toString(event_count) + ",";
    for (int i = 0; i < event_count; i++)
      result += "event_name[" + toString(i) + "]:" + escapeValue(event_name[i]) + ",";
  }
  if (take(BOX, "BOX")) {
    result += "box-corner-x:" + toString(box.getCorner().getX()) + ",";
    result += "box-corner-y:" + toString(box.getCorner().getY()) + ",";
    result += "box-horizontal:" + toString(box.getHorizontal()) + ",";
    result += "box-vertical:" + toString(box.getVertical()) + ",";
  }
  if (take(POSITION, "POSITION")) {
    result += "pos-x:" + toString(position.getX()) + ",";
    result += "pos-y:" + toString(position.getY()) + ",";
  }
  if (take(TYPE, "TYPE")) result += "type:" + escapeValue(type) + ",";
  // The animation writes itself only when it changed since it was last written.
  if (take(ANIMATION, "ANIMATION")) result += animation.serialize("");
  if (take(ALTITUDE, "ALTITUDE")) result += "altitude:" + toString(altitude) + ",";
  if (take(SOLIDNESS, "SOLIDNESS")) result += "solidness:" + toString(static_cast<int>(solidness)) + ",";
  if (take(NO_SOFT, "NO_SOFT")) result += "no_soft:" + toString(no_soft) + ",";
  // The direction goes before the speed, so that a reader's speed item
  // overrides the speed that reading the direction sets.
  if (take(DIRECTION, "DIRECTION")) {
    result += "x_direction:" + toString(direction.getX()) + ",";
    result += "y_direction:" + toString(direction.getY()) + ",";
  }
  if (take(SPEED, "SPEED")) result += "speed:" + toString(speed) + ",";
  if (take(ACCELERATION, "ACCELERATION")) {
    result += "x_acceleration:" + toString(acceleration.getX()) + ",";
    result += "y_acceleration:" + toString(acceleration.getY()) + ",";
  }
  if (take(SHAPE, "SHAPE")) {
    result += "shape:" + toString(static_cast<int>(shape.getType())) + ",";
    result += "size:" + toString(shape.getSize()) + ",";
    result += "color:" + toString(static_cast<int>(shape.getColor())) + ",";
    result += "opacity:" + toString(static_cast<int>(shape.getOpacity())) + ",";
  }
  if (take(FOLLOW_PATH, "FOLLOW_PATH")) result += "follow_path:" + toString(follow_path) + ",";
  if (take(PATH, "PATH")) {
    // The path is written as its nodes, which readPath reads back node by node.
    result += "path:" + toString(path) + ",";
    result += "path_index:" + toString(path.getIndex()) + ",";
  }
  if (take(AVOID_COLLISIONS, "AVOID_COLLISIONS")) result += "avoid_collisions:" + toString(avoid_collisions) + ",";
  return result;
}

int Object::deserialize(std::string text) {
  LogManager& log_manager = LogManager::getInstance();
  // Loads the record into match's cache. Each match("", key) below reads from that cache and
  // returns an empty string for a missing key, which is why every item is guarded by an emptiness
  // test.
  match(text, "");
  std::string value;

  value = match("", "id");
  if (!value.empty()) {
    int new_id = parseInt(value);
    log_manager.writeLog(20, "Object::deserialize(): id is %d", new_id);
    if (new_id != id) {
      // Raises the counter past the record's id, so later objects get higher ids. A record id of
      // 40 with a counter of 12 moves the counter to 41, while a lower id leaves the counter
      // alone. The long long holds INT_MAX+1.
      if (new_id >= next_object_id) next_object_id = static_cast<long long>(new_id) + 1;
      id = new_id;
      modified[ID] = true;
    }
  }

  value = match("", "is_active");
  if (!value.empty()) {
    log_manager.writeLog(20, "Object::deserialize(): is_active is %s", value.c_str());
    // Any value other than "true" means false.
    setActive(value == "true");
  }
  value = match("", "is_visible");
  if (!value.empty()) {
    log_manager.writeLog(20, "Object::deserialize(): is_visible is %s", value.c_str());
    setVisible(value == "true");
  }

  value = match("", "event_count");
  if (!value.empty()) {
    // The record's interests replace all of the current ones, latest first.
    // One the manager no longer knows is dropped all the same.
    while (event_count > 0) {
      if (unregisterInterest(event_name[event_count - 1]) != 0) {
        event_count--;
        event_name[event_count].clear();
        modified[EVENTS] = true;
      }
    }
    int count = parseInt(value);
    log_manager.writeLog(20, "Object::deserialize(): event_count is %d", count);
    // No object holds more interests, so no more names are looked for.
    if (count > MAX_OBJ_EVENTS) {
      log_manager.writeLog("Object::deserialize(): Warning! event_count %d above maximum (%d); only %d read.", count,
                           MAX_OBJ_EVENTS, MAX_OBJ_EVENTS);
      count = MAX_OBJ_EVENTS;
    }
    for (int i = 0; i < count; i++) {
      const std::string key = "event_name[" + toString(i) + "]";
      std::string name;
      // Unreadable or empty names are skipped, and registerInterest ignores a repeated name.
      if (!textOrWarn(key, match("", key), name) || name.empty()) continue;
      log_manager.writeLog(20, "Object::deserialize(): event_name[%d] is '%s'", i, name.c_str());
      registerInterest(name);
    }
  }

  // Box values are read as whole numbers, so a size of 0.99 comes back as 0.
  int box_found = 0;
  auto readBoxItem = [&](const char* key, const char* format) {
    std::string box_value = match("", key);
    if (box_value.empty()) return 0;
    int n = parseInt(box_value);
    log_manager.writeLog(20, format, n);
    box_found++;
    return n;
  };
  int corner_x = readBoxItem("box-corner-x", "Object::deserialize(): box-corner-x is %d");
  int corner_y = readBoxItem("box-corner-y", "Object::deserialize(): box-corner-y is %d");
  int horizontal = readBoxItem("box-horizontal", "Object::deserialize(): box-horizontal is %d");
  int vertical = readBoxItem("box-vertical", "Object::deserialize(): box-vertical is %d");
  // A partial box, with one to three items, changes nothing.
  if (box_found == 4) {
    setBox(Box(Vector(static_cast<float>(corner_x), static_cast<float>(corner_y)), static_cast<float>(horizontal),
               static_cast<float>(vertical)));
  } else {
    log_manager.writeLog(20, "Object::deserialize(): box not complete, so ignoring.");
  }

  std::string pos_x = match("", "pos-x");
  std::string pos_y = match("", "pos-y");
  // Both values are parsed even when absent. They are only used when both items are present.
  float x = parseFloat(pos_x);
  float y = parseFloat(pos_y);
  if (!pos_x.empty()) log_manager.writeLog(20, "Object::deserialize(): pos-x is %.2f", x);
  if (!pos_y.empty()) log_manager.writeLog(20, "Object::deserialize(): pos-y is %.2f", y);
  if (!pos_x.empty() && !pos_y.empty()) {
    // Both checks run before the test, so two bad values produce two log lines.
    bool x_finite = finiteOrWarn("pos-x", x);
    bool y_finite = finiteOrWarn("pos-y", y);
    if (x_finite && y_finite) setPosition(Vector(x, y));
  } else {
    log_manager.writeLog(20, "Object::deserialize(): position not complete, so ignoring.");
  }

  value = match("", "type");
  // `value` is both input and output: textOrWarn replaces it with the unescaped text.
  if (!value.empty() && textOrWarn("type", value, value)) {
    log_manager.writeLog(20, "Object::deserialize(): type is %s", value.c_str());
    setType(value);
  }

  // Parses the same text again, so the items below are still there.
  animation.deserialize(text);

  value = match("", "altitude");
  if (!value.empty()) {
    int new_altitude = parseInt(value);
    log_manager.writeLog(20, "Object::deserialize(): altitude is %d", new_altitude);
    setAltitude(new_altitude);
  }
  value = match("", "solidness");
  if (!value.empty()) {
    int new_solidness = parseInt(value);
    log_manager.writeLog(20, "Object::deserialize(): solidness is %d", new_solidness);
    setSolidness(new_solidness);
  }
  value = match("", "no_soft");
  if (!value.empty()) {
    log_manager.writeLog(20, "Object::deserialize(): no_soft is %s", value.c_str());
    setNoSoft(value == "true");
  }

  value = match("", "x_direction");
  if (!value.empty()) {
    float new_x = parseFloat(value);
    log_manager.writeLog(20, "Object::deserialize(): x_direction is %.2f", new_x);
    // Taken as it stands; the y item normalizes it.
    if (finiteOrWarn("x_direction", new_x)) direction.setX(new_x);
  }
  value = match("", "y_direction");
  if (!value.empty()) {
    float new_y = parseFloat(value);
    log_manager.writeLog(20, "Object::deserialize(): y_direction is %.2f", new_y);
    // Example: x 3 and y 4 give a direction of (0.6,0.8) and a speed of 5, until a speed item
    // overrides the speed. An x item with no y item stays as written, not normalized.
    if (finiteOrWarn("y_direction", new_y)) setVelocity(Vector(direction.getX(), new_y));
  }
  value = match("", "speed");
  if (!value.empty()) {
    float new_speed = parseFloat(value);
    log_manager.writeLog(20, "Object::deserialize(): speed is %.2f", new_speed);
    if (finiteOrWarn("speed", new_speed)) {
      // The speed is set directly rather than through setSpeed, so only the finiteness test
      // applies.
      speed = new_speed;
      modified[SPEED] = true;
    }
  }
  value = match("", "x_acceleration");
  if (!value.empty()) {
    float component = parseFloat(value);
    log_manager.writeLog(20, "Object::deserialize(): x_acceleration is %.2f", component);
    if (finiteOrWarn("x_acceleration", component)) {
      acceleration.setX(component);
      modified[ACCELERATION] = true;
    }
  }
  value = match("", "y_acceleration");
  if (!value.empty()) {
    float component = parseFloat(value);
    log_manager.writeLog(20, "Object::deserialize(): y_acceleration is %.2f", component);
    if (finiteOrWarn("y_acceleration", component)) {
      acceleration.setY(component);
      modified[ACCELERATION] = true;
    }
  }

  // The shape changes only when all four of its items are present and usable.
  Shape new_shape = shape;
  int shape_found = 0;
  value = match("", "shape");
  if (!value.empty()) {
    log_manager.writeLog(20, "Object::deserialize(): shape is '%s'", value.c_str());
    new_shape.setType(static_cast<ShapeType>(parseInt(value)));
    shape_found++;
  }
  value = match("", "size");
  if (!value.empty()) {
    log_manager.writeLog(20, "Object::deserialize(): size is '%s'", value.c_str());
    float new_size = parseFloat(value);
    if (finiteOrWarn("size", new_size)) {
      new_shape.setSize(new_size);
      shape_found++;
    }
  }
  value = match("", "color");
  if (!value.empty()) {
    log_manager.writeLog(20, "Object::deserialize(): color is '%s'", value.c_str());
    new_shape.setColor(static_cast<Color>(parseInt(value)));
    shape_found++;
  }
  value = match("", "opacity");
  if (!value.empty()) {
    log_manager.writeLog(20, "Object::deserialize(): opacity is '%s'", value.c_str());
    int new_opacity = parseInt(value);
    // The opacity is stored as an unsigned char, so without this test 300 would wrap to 44.
    if (new_opacity < 0 || new_opacity > 255) {
      log_manager.writeLog("Object::deserialize(): Warning! opacity %d not in range [0,255]. Ignored.", new_opacity);
    } else {
      new_shape.setOpacity(static_cast<unsigned char>(new_opacity));
      shape_found++;
    }
  }
  if (shape_found == 4) {
    shape = new_shape;
    modified[SHAPE] = true;
  }

  // Used only as a test that the item is present.
  if (!match("", "path").empty()) {
    // Read from the record itself: the cache has lost the space inside each node.
    try {
      setPath(readPath(matchKeepingSpaces(text, "path")));
    } catch (const std::bad_alloc&) {
      log_manager.writeLog("Object::deserialize(): Error! unable to allocate path.");
    }
  }

  // Read after the path, so setFollowPath turns the object toward the new path's current node.
  value = match("", "follow_path");
  if (!value.empty()) {
    log_manager.writeLog(20, "Object::deserialize(): follow_path is %s", value.c_str());
    setFollowPath(value == "true");
  }
  value = match("", "avoid_collisions");
  if (!value.empty()) {
    log_manager.writeLog(20, "Object::deserialize(): avoid_collisions is %s", value.c_str());
    setAvoidCollisions(value == "true");
  }
  return 0;
}

int Object::getEventCount() const { return event_count; }

// Success is 0. A repeated name also returns 0 and changes nothing.
int Object::registerInterest(std::string event_name_in) {
  // A second registration would have every such event delivered twice.
  for (int i = 0; i < event_count; i++) {
    if (event_name[i] != event_name_in) continue;
    LogManager::getInstance().writeLog(1, "Object::registerInterest(): Warning! Already registered for event '%s'.",
                                       event_name_in.c_str());
    return 0;
  }
  if (event_count >= MAX_OBJ_EVENTS) {
    LogManager::getInstance().writeLog(
        "Object::registerInterest(): maximum (%d) reached, cannot register for event '%s'", MAX_OBJ_EVENTS,
        event_name_in.c_str());
    return -1;
  }
  // The name is stored only after the event's manager accepts it, so the list and the manager
  // agree. If the manager refuses, -1 is returned and nothing is recorded.
  if (Manager::forEvent(event_name_in).registerInterest(this, event_name_in) != 0) return -1;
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
  if (Manager::forEvent(event_name_in).unregisterInterest(this, event_name_in) != 0) return -1;
  // Shifting keeps the order of the names, so the latest interest stays last. The slot it frees is
  // cleared.
  for (int j = i; j < event_count - 1; j++) event_name[j] = event_name[j + 1];
  event_count--;
  event_name[event_count].clear();
  modified[EVENTS] = true;
  return 0;
}

int Object::eventHandler(const Event* p_event) {
  // Returns 0 for any event that is not a path event, leaving it unhandled.
  if (p_event->getType() != PATH_EVENT) return 0;
  const EventPath* p_path_event = dynamic_cast<const EventPath*>(p_event);
  if (!p_path_event) {
    LogManager::getInstance().writeLog("Object::eventHandler(): Error! Dynamic cast to EventPath failed.");
    return 0;
  }
  // Only a found path is adopted and followed. The search is ended in both outcomes, and 1 is
  // returned either way.
  if (p_path_event->getResult() == PATH_FOUND) {
    setPath(p_path_event->getPath());
    setFollowPath(true);
  }
  endPathFind();
  return 1;
}

int Object::findPath(Vector goal) { return startPathFind(goal, nullptr); }

int Object::findPath(Object* p_target) {
  if (!p_target) {
    LogManager::getInstance().writeLog("Object::findPath(): Error! no target object.");
    return -1;
  }
  // The target's current position becomes the goal, and the target itself is passed along with it.
  return startPathFind(p_target->getPosition(), p_target);
}

PathFind* Object::getPathFind() const { return p_path_find; }

int Object::startPathFind(Vector goal, Object* p_target) {
  PathService* p_service = PathService::get();
  // The new search is started before the old one is ended, so a failed start returns -1 and leaves
  // the pending search in place.
  PathFind* p_new = p_service != nullptr ? p_service->startSearch(this, goal, p_target) : nullptr;
  if (p_new == nullptr) return -1;
  endPathFind();
  p_path_find = p_new;
  return 0;
}

void Object::endPathFind() {
  // The early return on null makes a second call harmless. The pointer is cleared even when the
  // service no longer exists.
  if (!p_path_find) return;
  if (PathService* p_service = PathService::get()) p_service->endSearch(p_path_find);
  p_path_find = nullptr;
}

bool Object::isAlwaysInView() const { return false; }

int Object::draw() {
  // The shape is drawn over the animation, and its result does not affect the return value.
  int result = animation.draw(position);
  if (shape.getType() != SHAPE_NONE) shape.draw(position);
  return result;
}

// Where one step at the current velocity would take the object.
Vector Object::predictPosition() const { return position + getVelocity(); }

void Object::followPath() {
  if (!follow_path) return;
  // One call can pass several nodes, as long as each one in turn lies within reach.
  while (!path.isDone()) {
    Vector node = path.getCurrentNode();
    // Within three quarters of a step the object snaps onto the node.
    float three_steps = speed * 3.0f;
    // Example: a speed of 4 gives three_steps of 12 and a reach of 3. A node 2.5 away is snapped
    // onto; one 5 away makes the object turn toward it. A speed of 0 takes only a node at exactly
    // the current position.
    double reach = static_cast<double>(three_steps) * 0.25;
    if (static_cast<double>(distance(position, node)) > reach) {
      setDirectionTo(node);
      return;
    }
    setPosition(node);
    path.next();
    modified[PATH] = true;
  }
  // The path is done, so the object stops. setFollowPath then finds no node to turn toward and
  // sets only the FOLLOW_PATH flag.
  direction = Vector(0.0f, 0.0f);
  setFollowPath(false);
}

void Object::applyAcceleration() {
  // A zero acceleration leaves speed, direction and their flags untouched.
  if (acceleration == Vector(0.0f, 0.0f)) return;
  Vector velocity = getVelocity();
  velocity += acceleration;
  // Example: a velocity of (6,8) plus an acceleration of (0,-2) gives (6,6), which is a speed of
  // about 8.49 and a direction of about (0.707,0.707).
  speed = velocity.getMagnitude();
  velocity.normalize();
  direction = velocity;
  modified[SPEED] = true;
  modified[DIRECTION] = true;
}

Box getWorldBox(const Object* p_o) { return getWorldBox(p_o, p_o->getPosition()); }

Box getWorldBox(const Object* p_o, Vector where) {
  Box world_box = p_o->getBox();
  // Example: a box corner of (-0.5,-0.5) at the position (10,4) gives a world corner of (9.5,3.5).
  world_box.setCorner(world_box.getCorner() + where);
  return world_box;
}

}  // namespace zp
