// Sent to both objects when a moving solid object would overlap another.
#pragma once

#include <zephel/events/Event.h>
#include <zephel/world/Vector.h>

namespace zp {

class Object;

inline constexpr const char* COLLISION_EVENT = "zp-collision";

class EventCollision : public Event {
 public:
  EventCollision();
  EventCollision(Object* p_o1, Object* p_o2, Vector p);

  void setObject1(Object* p_new_o1);
  // The object being moved.
  Object* getObject1() const;
  void setObject2(Object* p_new_o2);
  // The object it collides with.
  Object* getObject2() const;
  void setPosition(Vector new_pos);
  // Where the moving object would be placed.
  Vector getPosition() const;

 private:
  Vector pos;
  Object* p_obj1;
  Object* p_obj2;
};

}  // namespace zp
