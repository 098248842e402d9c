/*
 * Holds one collision between two objects and the position at which the first would be placed.
 * Both constructors set the type to COLLISION_EVENT. The object pointers are stored as given and
 * never deleted here.
 */
#include <zephel/events/EventCollision.h>

namespace zp {

// With no arguments both objects are null and the position is a default Vector until the setters
// fill them in.
EventCollision::EventCollision() : pos(), p_obj1(nullptr), p_obj2(nullptr) { setType(COLLISION_EVENT); }

EventCollision::EventCollision(Object* p_o1, Object* p_o2, Vector p) : pos(p), p_obj1(p_o1), p_obj2(p_o2) {
  setType(COLLISION_EVENT);
}

void EventCollision::setObject1(Object* p_new_o1) { p_obj1 = p_new_o1; }

Object* EventCollision::getObject1() const { return p_obj1; }

void EventCollision::setObject2(Object* p_new_o2) { p_obj2 = p_new_o2; }

Object* EventCollision::getObject2() const { return p_obj2; }

void EventCollision::setPosition(Vector new_pos) { pos = new_pos; }

Vector EventCollision::getPosition() const { return pos; }

}  // namespace zp
