// The base of everything that lives in the game world. Objects are created with
// `new`, file themselves with the world manager, which owns them from then on,
// and are released only through it (markForDelete, or the world's shut-down).
#pragma once

#include <string>

#include <zephel/graphics/Animation.h>
#include <zephel/graphics/Shape.h>
#include <zephel/world/Box.h>
#include <zephel/world/Path.h>
#include <zephel/world/Vector.h>

namespace zp {

class Event;
class PathFind;

enum Solidness {
  HARD = 0,      // collides and blocks other HARD objects
  SOFT = 1,      // collides but blocks nothing
  SPECTRAL = 2,  // never collides
};

// Indexes of the per-attribute modified flags.
enum Attribute {
  ID = 0,
  ACTIVE = 1,
  VISIBLE = 2,
  EVENTS = 3,
  BOX = 4,
  POSITION = 5,
  TYPE = 6,
  ANIMATION = 7,
  ALTITUDE = 8,
  SOLIDNESS = 9,
  NO_SOFT = 10,
  SPEED = 11,
  DIRECTION = 12,
  ACCELERATION = 13,
  SHAPE = 14,
  PATH = 15,
  FOLLOW_PATH = 16,
  AVOID_COLLISIONS = 17,
};

inline constexpr int ATTRIBUTE_COUNT = 18;
inline constexpr int MAX_ALTITUDE = 4;
inline constexpr int MAX_OBJ_EVENTS = 100;

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // 0, or -1 when the move was refused.
  virtual int setPosition(Vector new_position);
  // Returns 1 when the event was handled, else 0.
  virtual int eventHandler(const Event* p_event);
  // Draws the animation, then the shape; the animation's result.
  virtual int draw();
  // The attributes as attribute text: those named in the selection (each name
  // followed by ","), "ALL", or with an empty selection those changed since
  // last written. Clears the flag of every attribute written.
  virtual std::string serialize(std::string selection);
  // Applies every attribute present in the text through the setters; an
  // attribute that cannot be applied is logged and skipped. Always 0.
  virtual int deserialize(std::string text);
  // Whether any attribute changed since it was last written.
  virtual bool isModified() const;
  virtual bool isModified(Attribute attribute) const;

  int getId() const;
  std::string getType() const;
  void setType(std::string new_type);

  bool isActive() const;
  int setActive(bool active);
  bool isVisible() const;
  int setVisible(bool visible);

  Box getBox() const;
  void setBox(Box new_box);
  Vector getPosition() const;

  Vector getDirection() const;
  float getSpeed() const;
  // Direction scaled by speed.
  Vector getVelocity() const;
  void setVelocity(Vector new_velocity);
  // Points the direction from the position towards the given point.
  void setDirectionTo(Vector target);
  Vector getAcceleration() const;
  void setAcceleration(Vector new_acceleration);

  int getAltitude() const;
  int setAltitude(int new_altitude);
  Solidness getSolidness() const;
  int setSolidness(int new_solidness);
  // HARD or SOFT.
  bool isSolid() const;
  bool getNoSoft() const;
  void setNoSoft(bool new_no_soft);
  bool getAvoidCollisions() const;
  void setAvoidCollisions(bool new_avoid_collisions);

  Animation getAnimation() const;
  void setAnimation(Animation new_animation, bool also_box);
  int setSprite(std::string sprite_label);
  Shape getShape() const;
  void setShape(Shape new_shape);

  Path getPath() const;
  void setPath(Path new_path);
  bool getFollowPath() const;
  void setFollowPath(bool new_follow_path);

  int getEventCount() const;
  int registerInterest(std::string event_name);
  int unregisterInterest(std::string event_name);

  // Starts a path search from this object's cell to the cell of the goal, or
  // to where it would touch the target (placed on its own cell); replaces a
  // search still pending. The outcome arrives as a "zp-path" event.
  int findPath(Vector goal);
  int findPath(Object* p_target);
  // The pending search, null when there is none.
  PathFind* getPathFind() const;

  // Per-step operations, called by the world's update.
  Vector predictPosition() const;
  void followPath();
  void applyAcceleration();

 private:
  int startPathFind(int goal_x, int goal_y, Object* p_target);
  // Removes the pending search from the path manager and deletes it.
  void endPathFind();

  int id;
  std::string type;
  bool is_active;
  bool is_visible;
  Box box;
  Vector position;
  Vector direction;
  float speed;
  Vector acceleration;
  int altitude;
  Solidness solidness;
  // Read by every world update for every object: kept with the position and
  // velocity, in the object's first cache lines.
  bool no_soft;
  bool follow_path;
  bool avoid_collisions;
  Animation animation;
  int event_count;
  std::string event_name[MAX_OBJ_EVENTS];
  bool modified[ATTRIBUTE_COUNT];
  Shape shape;
  // The path search started for this object, if any; owned.
  PathFind* p_path_find;
  Path path;
};

// Whether a serialization selection asks for the attribute of that name: the
// selection is "ALL", or it is empty and the attribute changed, or it holds the
// name followed by "," anywhere (so "FOLLOW_PATH," also selects PATH).
bool attributeSelected(const std::string& selection, const std::string& name, bool is_modified);

// The object's box with its corner moved by the object's position.
Box getWorldBox(const Object* p_o);
// The object's box with its corner moved by the given position.
Box getWorldBox(const Object* p_o, Vector where);

}  // namespace zp
