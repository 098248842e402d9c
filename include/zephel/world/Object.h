/// \class zp::Object
/// The base of everything that lives in the game world. Objects are created with
/// `new`, file themselves with the world manager, which owns them from then on,
/// and are released only through it (markForDelete, or the world's shut-down).
///
/// A game object sets itself up in its constructor and reacts to events in
/// its eventHandler; the world manager moves it by its velocity each step and
/// draws it by altitude:
/// \code
/// class Hero : public zp::Object {
///  public:
///   Hero() {
///     setType("Hero");
///     setSprite("hero");                     // loaded earlier with ResourceManager::loadSprite
///     setPosition(zp::Vector(10, 5));
///     registerInterest(zp::KEYBOARD_EVENT);  // collisions and "zp-out" need no registration
///   }
///   int eventHandler(const zp::Event* p_event) override {
///     if (p_event->getType() == zp::KEYBOARD_EVENT) {
///       auto p_keyboard = static_cast<const zp::EventKeyboard*>(p_event);
///       if (p_keyboard->getKey() == zp::Keyboard::RIGHTARROW) setVelocity(zp::Vector(0.5f, 0));
///       return 1;
///     }
///     if (p_event->getType() == zp::COLLISION_EVENT) {
///       setVelocity(zp::Vector(0, 0));  // stopped by something HARD, or touching something SOFT
///       return 1;
///     }
///     return zp::Object::eventHandler(p_event);  // follows the routes of findPath
///   }
/// };
///
/// new Hero;  // the world manager owns it; zp::WorldManager::getInstance().markForDelete(p_hero) ends it
/// \endcode
#pragma once

#include <string>

#include <zephel/core/EventReceiver.h>
#include <zephel/geometry/Box.h>
#include <zephel/geometry/Path.h>
#include <zephel/geometry/Vector.h>
#include <zephel/graphics/Animation.h>
#include <zephel/graphics/Shape.h>

namespace zp {

class Event;
class PathFind;

/// How an object collides. Two objects collide when both are solid and their
/// boxes would overlap; only HARD against HARD stops a move.
enum Solidness {
  HARD = 0,      ///< Collides and blocks other HARD objects.
  SOFT = 1,      ///< Collides but blocks nothing.
  SPECTRAL = 2,  ///< Never collides.
};

/// Indexes of the per-attribute modified flags, and their names in a
/// serialization selection ("POSITION,SPEED,").
enum Attribute {
  ID = 0,                 ///< "id".
  ACTIVE = 1,             ///< "is_active".
  VISIBLE = 2,            ///< "is_visible".
  EVENTS = 3,             ///< "event_count" and "event_name[i]".
  BOX = 4,                ///< "box-corner-x", "box-corner-y", "box-horizontal", "box-vertical".
  POSITION = 5,           ///< "pos-x", "pos-y".
  TYPE = 6,               ///< "type".
  ANIMATION = 7,          ///< "sprite_name", "sprite_index", "sprite_slowdown_count".
  ALTITUDE = 8,           ///< "altitude".
  SOLIDNESS = 9,          ///< "solidness".
  NO_SOFT = 10,           ///< "no_soft".
  SPEED = 11,             ///< "speed".
  DIRECTION = 12,         ///< "x_direction", "y_direction".
  ACCELERATION = 13,      ///< "x_acceleration", "y_acceleration".
  SHAPE = 14,             ///< "shape", "size", "color", "opacity".
  PATH = 15,              ///< "path", "path_index".
  FOLLOW_PATH = 16,       ///< "follow_path".
  AVOID_COLLISIONS = 17,  ///< "avoid_collisions".
};

/// The number of object attributes.
inline constexpr int ATTRIBUTE_COUNT = 18;
/// The highest altitude; altitudes run from 0, drawn first, to this, drawn last.
inline constexpr int MAX_ALTITUDE = 4;
/// Most event labels one object is registered for.
inline constexpr int MAX_OBJ_EVENTS = 100;

class Object : public EventReceiver {
 public:
  /// A HARD object of type "(Undefined)" at (1, 1) with the next id, active,
  /// visible, at altitude 2, still, with a box just under one cell, no sprite
  /// and no shape; every attribute marked changed. It files itself with the
  /// world manager, which owns it from now on.
  Object();
  /// Withdraws every interest, ends its path search and leaves the world.
  /// Only the world manager deletes objects.
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  /// Puts the object at the position (world cells) at once, without collision
  /// checks (WorldManager::moveObject checks them). 0, or -1 when the move was
  /// refused.
  virtual int setPosition(Vector new_position);
  /// Called with every event the object receives. Returns 1 when the event was
  /// handled, else 0. The base takes "zp-path" events: a route found is stored
  /// and followed, and the search ends; an event labelled "zp-path" that is no
  /// EventPath is refused with "Object::eventHandler(): Error! Dynamic cast to EventPath failed.".
  int eventHandler(const Event* p_event) override;
  /// Draws the animation, then the shape; the animation's result (0, or -1
  /// when a character could not be drawn).
  virtual int draw();
  /// Whether the world manager draws it wherever the view stands; false: only
  /// when its box meets the view. View objects, which stand in view
  /// coordinates, say true.
  virtual bool isAlwaysInView() const;
  /// The attributes as attribute text: those named in the selection (each name
  /// followed by ","), "ALL", or with an empty selection those changed since
  /// last written. Clears the flag of every attribute written. A selection
  /// without its trailing "," is written as it stands, with
  /// "Object::serialize(): Warning! Attribute '%s' missing trailing ','".
  /// Text (the type, event names) is written as escapeValue writes it, so
  /// that any UTF-8 comes back as it was.
  virtual std::string serialize(std::string selection);
  /// Applies every attribute present in the text through the setters; an
  /// attribute that cannot be applied is logged and skipped. Always 0. Box
  /// values are read as whole numbers. The lines written include
  /// "Object::deserialize(): Warning! %s is not a finite number. Ignored.",
  /// "Object::deserialize(): Warning! opacity %d not in range [0,255]. Ignored.",
  /// "Object::deserialize(): Warning! event_count %d above maximum (%d); only %d read." and
  /// "Object::deserialize(): malformed node %s." for a path node that is no "x y|",
  /// and, for a type or event name that is not UTF-8 once unescaped (the byte
  /// counted from 0),
  /// "Object::deserialize(): Warning! %s is not UTF-8 at byte %zu. Ignored.".
  virtual int deserialize(std::string text);
  /// Whether any attribute changed since it was last written.
  virtual bool isModified() const;
  /// Whether the attribute changed since it was last written; false, with
  /// "Object::isModified(): Error! Attribute %d not in range [%d,%d].", for
  /// an attribute out of range.
  virtual bool isModified(Attribute attribute) const;

  /// A number no other object of this run has, counting from 1.
  int getId() const;
  /// The type the game gave the object, such as "Hero".
  std::string getType() const;
  /// Sets the type; WorldManager's scene graph finds objects by it.
  void setType(std::string new_type);

  /// Whether the object is moved, drawn and given events.
  bool isActive() const override;
  /// Sets whether the object is moved, drawn and given events: 0, or -1 when
  /// the world refused (the object is not in it).
  int setActive(bool active);
  /// Whether the object is drawn.
  bool isVisible() const;
  /// Sets whether the object is drawn: 0, or -1 when the world refused.
  int setVisible(bool visible);

  /// The object's box relative to its position; getWorldBox places it in the world.
  Box getBox() const;
  /// Sets the box relative to the position; collisions and path searches use it.
  void setBox(Box new_box);
  /// The position in world cells.
  Vector getPosition() const;

  /// The unit direction of motion, or (0, 0).
  Vector getDirection() const;
  /// Cells per step.
  float getSpeed() const;
  /// Sets the speed in cells per step, keeping the direction: an object
  /// going left at 0.5 goes left at 1 after setSpeed(1). An object with no
  /// direction keeps still until it gets one (setDirectionTo). 0; or -1,
  /// the speed unchanged, with
  /// "Object::setSpeed(): Error! Speed %g is negative or not finite. Ignored.".
  int setSpeed(float new_speed);
  /// Direction scaled by speed: cells per step.
  Vector getVelocity() const;
  /// Sets direction and speed from a velocity in cells per step.
  void setVelocity(Vector new_velocity);
  /// Points the direction from the position towards the given point.
  void setDirectionTo(Vector target);
  /// Added to the velocity each step.
  Vector getAcceleration() const;
  /// Sets what is added to the velocity each step.
  void setAcceleration(Vector new_acceleration);

  /// The altitude, 0 to MAX_ALTITUDE; higher objects are drawn over lower ones.
  int getAltitude() const;
  /// Sets the altitude: 0, or -1 for a value outside 0 to MAX_ALTITUDE, with
  /// "Object::setAltitude(): Altitude %d not in range [%d,%d].  Ignored.".
  int setAltitude(int new_altitude);
  /// How the object collides.
  Solidness getSolidness() const;
  /// Sets how the object collides: 0, or -1 for a value that is no Solidness,
  /// with "Object::setSolidness(): Solidness %d not one of HARD, SOFT or SPECTRAL.".
  int setSolidness(int new_solidness);
  /// HARD or SOFT.
  bool isSolid() const;
  /// Whether SOFT objects stop this object's moves as HARD ones do; the
  /// collision events are sent either way.
  bool getNoSoft() const;
  /// Sets whether SOFT objects stop this object's moves.
  void setNoSoft(bool new_no_soft);
  /// Whether a HARD object whose move meets another HARD one slides along that
  /// one's side instead of stopping (when the slide is free).
  bool getAvoidCollisions() const;
  /// Sets whether a HARD object slides along the HARD objects it meets.
  void setAvoidCollisions(bool new_avoid_collisions);

  /// A copy of the animation: the sprite shown and its frame.
  Animation getAnimation() const;
  /// Sets the animation; with also_box the box becomes the sprite's extent.
  void setAnimation(Animation new_animation, bool also_box);
  /// Shows the sprite loaded under the label, from frame 0, and takes its
  /// extent as the box: 0, or -1 when the resource manager has no such sprite,
  /// with "Object::setSprite(): Warning! Sprite '%s' not found".
  int setSprite(std::string sprite_label);
  /// A copy of the shape drawn over the sprite.
  Shape getShape() const;
  /// Sets the shape drawn over the sprite.
  void setShape(Shape new_shape);

  /// The route the object follows, or last followed.
  Path getPath() const;
  /// Sets the route; setFollowPath(true) starts following it.
  void setPath(Path new_path);
  /// Whether the object is following its route.
  bool getFollowPath() const;
  /// Starts or stops following the route at the current speed; the object
  /// stops when it reaches the end.
  void setFollowPath(bool new_follow_path);

  /// The number of event labels the object is registered for.
  int getEventCount() const;
  /// Registers for events of the label with the manager that produces them:
  /// the input manager for "zp-keyboard" and "zp-mouse", the game manager for
  /// "zp-step", the network manager for "zp-network", the world manager for
  /// every other label, the game's own included. 0, or -1 when the manager
  /// refuses or the object holds MAX_OBJ_EVENTS labels already
  /// ("Object::registerInterest(): maximum (%d) reached, cannot register for event '%s'").
  /// Registering again for a label already registered changes nothing and
  /// returns 0, with the level-1 line
  /// "Object::registerInterest(): Warning! Already registered for event '%s'.".
  int registerInterest(std::string event_name);
  /// Withdraws the interest: 0, or -1 when the object was not registered for
  /// the label ("Object::unregisterInterest(): event '%s' not previously registered").
  int unregisterInterest(std::string event_name);

  /// Starts a path search from this object's cell to the cell of the goal,
  /// replacing a search still pending. The outcome arrives as a "zp-path" event,
  /// which the base eventHandler turns into a route followed at the object's
  /// speed. 0, or -1 when the search cannot be made
  /// ("Object::findPath(): Error! unable to allocate path search.").
  /// Searches are cheapest while the HARD objects stay put: one search keeps
  /// for the next what it worked out of the blocked cells, as long as no HARD
  /// object has been added, moved, reshaped, changed its solidness or been
  /// taken away since.
  int findPath(Vector goal);
  /// The same, to where this object would touch the target placed on its own
  /// cell; a moving target needs a new search now and then. -1 for a null
  /// target ("Object::findPath(): Error! no target object.").
  int findPath(Object* p_target);
  /// The pending search, null when there is none; path finding owns it.
  PathFind* getPathFind() const;

  /// Where the velocity takes the object this step. Called by the world's update.
  Vector predictPosition() const;
  /// Steers towards the route's next node, snapping onto nodes within reach;
  /// at the end it stops. Called by the world's update.
  void followPath();
  /// Adds the acceleration to the velocity. Called by the world's update.
  void applyAcceleration();

 private:
  // Asks path finding for a search to the goal (following the target, if any).
  int startPathFind(Vector goal, Object* p_target);
  // Ends the pending search, if any.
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
  // The path search started for this object, if any; not owned: path finding
  // keeps it until this object ends it through the path service.
  PathFind* p_path_find;
  Path path;
};

/// Whether a serialization selection asks for the attribute of that name: the
/// selection is "ALL", or it is empty and the attribute changed, or it holds the
/// name followed by "," anywhere (so "FOLLOW_PATH," also selects PATH).
bool attributeSelected(const std::string& selection, const std::string& name, bool is_modified);

/// The object's box with its corner moved by the object's position.
Box getWorldBox(const Object* p_o);
/// The object's box with its corner moved by the given position.
Box getWorldBox(const Object* p_o, Vector where);

}  // namespace zp
