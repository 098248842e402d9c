// The world manager's index of its objects: every object is filed in several
// lists at once so that the world can ask for the active, solid or visible ones
// cheaply, and the solid ones in a spatial grid for collision queries. Owned by
// the world manager; it never creates or deletes objects.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <zephel/core/ObjectList.h>
#include <zephel/world/SpatialGrid.h>
#include <zephel/world/Vector.h>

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
  // The solid objects other than p_o that its box, placed at where, meets,
  // in solid_objects order. Answered from the spatial index when it is in use.
  ObjectList getCollisions(const Object* p_o, Vector where) const;
  // The same answer found by testing every solid object: the reference that
  // the index must agree with.
  ObjectList scanCollisions(const Object* p_o, Vector where) const;

  // Whether getCollisions uses the spatial index (the default). Turning it on
  // files every solid object again; turning it off drops the index. -1 when
  // the index cannot be built (getCollisions then scans).
  int setIndexed(bool new_indexed);
  // True while getCollisions is answered from a current index: false when it
  // was turned off or given up after a failure.
  bool isIndexed() const;

 private:
  // Files a solid object just added to solid_objects with the index, and
  // takes it out again after it left solid_objects.
  void indexSolid(Object* p_o);
  void unindexSolid(Object* p_o);
  // Files every member of solid_objects afresh, ranked in list order.
  int rebuildIndex();
  // Gives the index up after a failure, so that no query trusts it.
  void dropIndex();

  ObjectList objects;
  ObjectList solid_objects;
  // One list per altitude, 0 to MAX_ALTITUDE.
  ObjectList visible_objects[5];
  ObjectList inactive_objects;
  std::map<std::string, ObjectList> type_map;
  // The solid objects by the world box they cover; mirrors solid_objects.
  SpatialGrid solid_index;
  // Each filing with the index takes the next rank, so ranks follow the
  // order of solid_objects, which only ever appends.
  std::uint64_t next_rank;
  bool want_index;
  bool index_current;
};

}  // namespace zp
