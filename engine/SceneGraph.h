// The world manager's index of its objects: every object is filed in several
// lists at once so that the world can ask for the active, solid or visible ones
// cheaply. Owned by the world manager; it never creates or deletes objects.
#pragma once

#include <map>
#include <string>

#include "ObjectList.h"
#include "Vector.h"

namespace zp {

class Object;

class SceneGraph {
 public:
  SceneGraph();

  int startUp();
  void shutDown();

  int insertObject(Object* p_o);
  int removeObject(Object* p_o);

  // The update* operations are called before the object's attribute changes.
  int updateActive(Object* p_o, bool new_active);
  int updateAltitude(Object* p_o, int new_altitude);
  int updateSolidness(Object* p_o, int new_solidness);
  int updateVisible(Object* p_o, bool new_visible);
  int updateType(Object* p_o, std::string new_type);
  int updatePosition(Object* p_o, Vector new_position);

  ObjectList activeObjects() const;
  ObjectList inactiveObjects() const;
  ObjectList visibleObjects(int altitude) const;
  ObjectList solidObjects() const;
  // The active objects of one type; empty for a type never filed.
  ObjectList objectsOfType(std::string type) const;
  // The solid objects other than p_o that its box, placed at where, meets.
  ObjectList getCollisions(const Object* p_o, Vector where) const;

 private:
  ObjectList objects;
  ObjectList solid_objects;
  // One list per altitude, 0 to MAX_ALTITUDE.
  ObjectList visible_objects[5];
  ObjectList inactive_objects;
  std::map<std::string, ObjectList> type_map;
};

}  // namespace zp
