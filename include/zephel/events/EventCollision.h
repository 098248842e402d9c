/// \class zp::EventCollision
/// Sent to both objects when a moving solid object would overlap another;
/// each tells itself from the other by comparing pointers. Needs no
/// registration: the world manager hands it to the objects concerned.
#pragma once

#include <zephel/core/Event.h>
#include <zephel/geometry/Vector.h>

namespace zp {

class Object;

/// The label of EventCollision.
inline constexpr const char* COLLISION_EVENT = "zp-collision";

class EventCollision : public Event {
 public:
  /// A collision between no objects at (0, 0).
  EventCollision();
  /// A collision of the moving object p_o1 with p_o2, the first to be placed at p.
  EventCollision(Object* p_o1, Object* p_o2, Vector p);

  /// Sets the object being moved.
  void setObject1(Object* p_new_o1);
  /// The object being moved.
  Object* getObject1() const;
  /// Sets the object it collides with.
  void setObject2(Object* p_new_o2);
  /// The object it collides with.
  Object* getObject2() const;
  /// Sets where the moving object would be placed.
  void setPosition(Vector new_pos);
  /// Where the moving object would be placed.
  Vector getPosition() const;

 private:
  Vector pos;
  Object* p_obj1;
  Object* p_obj2;
};

}  // namespace zp
