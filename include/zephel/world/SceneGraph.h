/// \class zp::SceneGraph
/// The world manager's index of its objects: every object is filed in several
/// lists at once so that the world can ask for the active, solid or visible ones
/// cheaply, and the solid ones in a spatial grid for collision queries. Owned by
/// the world manager; it never creates or deletes objects.
///
/// Objects keep it current themselves: their setters call the update
/// operations before they change. A list that cannot take an object (memory
/// runs out) is reported with a line naming the operation and the list, such
/// as "SceneGraph::insertObject(): Error! unable to insert active Object (id %d)".
/// \code
/// zp::ObjectList coins = zp::WorldManager::getInstance().getSceneGraph().objectsOfType("Coin");
/// int coins_left = coins.getCount();
/// \endcode
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <zephel/core/ObjectList.h>
#include <zephel/geometry/Box.h>
#include <zephel/world/SpatialGrid.h>
#include <zephel/geometry/Vector.h>

namespace zp {

class Object;

class SceneGraph {
 public:
  /// Empty, with the spatial index in use.
  SceneGraph();

  /// Sizes the index's cells from the configuration's "grid_width" and
  /// "grid_height" (sizes that are not positive are replaced, with
  /// "SceneGraph::startUp(): Warning! grid cell %d x %d is not positive. Using %g x %g.").
  /// Always 0.
  int startUp();
  /// Forgets the objects by type.
  void shutDown();

  /// Files the object in the lists its state calls for: 0, or -1 when a list
  /// cannot take it (logged).
  int insertObject(Object* p_o);
  /// Takes the object out of every list: 0, or -1 when it was not in one of
  /// them, with "SceneGraph::removeObject(): Error removing Object (id %d)! Pointer is %p.".
  int removeObject(Object* p_o);

  /// Re-files the object for its new activity. Called before the object's
  /// attribute changes, as are the other update operations. 0, or -1 for an
  /// object the world does not hold
  /// ("SceneGraph::updateActive(): Error! Object (id %d) not filed. Activity unchanged.")
  /// or a list that failed (logged).
  int updateActive(Object* p_o, bool new_active);
  /// Moves the object to the list of its new altitude: 0, or -1 for an
  /// altitude out of range ("SceneGraph::updateAltitude(): New altitude %d not in [%d,%d]!  No update.")
  /// or a list that failed (logged).
  int updateAltitude(Object* p_o, int new_altitude);
  /// Files or unfiles the object as solid: 0, or -1 when it cannot be filed
  /// ("SceneGraph::updateSolidness(): Error! unable to insert solid object").
  int updateSolidness(Object* p_o, int new_solidness);
  /// Files or unfiles the object as visible: 0, or -1 when a list failed (logged).
  int updateVisible(Object* p_o, bool new_visible);
  /// Files the object under its new type: 0, or -1 when that fails (logged).
  int updateType(Object* p_o, std::string new_type);
  /// Moves the object in the spatial index. Always 0; an index that cannot
  /// follow is given up, with a line ending "Scanning instead.".
  int updatePosition(Object* p_o, Vector new_position);

  /// The active objects, in the order they were filed.
  ObjectList activeObjects() const;
  /// The inactive objects.
  ObjectList inactiveObjects() const;
  /// The active, visible objects at the altitude; empty, with
  /// "SceneGraph::visibleObjects(): Warning! altitude %d not in [%d,%d].", for
  /// an altitude out of range.
  ObjectList visibleObjects(int altitude) const;
  /// The active, solid (HARD or SOFT) objects.
  ObjectList solidObjects() const;
  /// The active objects of one type; empty for a type never filed.
  ObjectList objectsOfType(std::string type) const;
  /// The solid objects other than p_o that its box, placed at where, meets,
  /// in solid_objects order. Answered from the spatial index when it is in use.
  ObjectList getCollisions(const Object* p_o, Vector where) const;
  /// The same answer found by testing every solid object: the reference that
  /// the index must agree with.
  ObjectList scanCollisions(const Object* p_o, Vector where) const;
  /// The solid objects other than p_exclude (which may be null) whose world
  /// box meets the box (edges included, the test of boxIntersectsBox), in
  /// solid_objects order, as getCollisions finds them for a box of the
  /// caller's choosing: each with its world box as the collision test reads
  /// it and a tag of 1 for a HARD object, 0 for a SOFT one, in place of the
  /// vector's content. Reads no object while the spatial index answers. Logs
  /// nothing.
  void solidBoxesMeeting(Box box, const Object* p_exclude, std::vector<SpatialGrid::Hit>& found) const;
  /// A number that changes whenever what solidBoxesMeeting finds of the HARD
  /// objects may have changed: one is filed or taken out, moves, changes its
  /// box, solidness or activity. While it stays the same, so does the HARD
  /// part of every answer. Never 0.
  std::uint64_t getHardVersion() const;

  /// Begins a pass in which the world deletes objects in bulk (its update's
  /// deletions, its shut-down): an object removed with removeDeletedObject
  /// during the pass leaves the spatial index at once and the lists all
  /// together when the pass ends, so that the pass costs time linear in the
  /// number of objects. Queries made meanwhile never return it. Passes nest.
  void beginDeletions();
  /// Ends the pass begun by beginDeletions (the outermost one takes the
  /// objects out of the lists). An object that was missing from a list it
  /// belonged in is logged as removeObject logs it.
  void endDeletions();
  /// Removes an object that is being destroyed: at once outside a deletion
  /// pass (removeObject), else as beginDeletions says. Returns removeObject's
  /// result outside a pass, 0 during one.
  int removeDeletedObject(Object* p_o);
  /// Copies the active objects into the vector, replacing its content and
  /// keeping its storage: activeObjects without an allocation per call.
  void copyActiveObjects(std::vector<Object*>& copy) const;

  /// Whether getCollisions uses the spatial index (the default). Turning it on
  /// files every solid object again; turning it off drops the index. 0, or -1
  /// when the index cannot be built (getCollisions then scans).
  int setIndexed(bool new_indexed);
  /// True while getCollisions is answered from a current index: false when it
  /// was turned off or given up after a failure.
  bool isIndexed() const;

 private:
  // Files a solid object just added to solid_objects with the index, tagged
  // by the solidness it has or is about to take, and takes it out again after
  // it left solid_objects.
  void indexSolid(Object* p_o, int solidness);
  void unindexSolid(Object* p_o);
  // Files every member of solid_objects afresh, ranked in list order.
  int rebuildIndex();
  // Gives the index up after a failure, so that no query trusts it.
  void dropIndex();
  // A HARD object is about to change how it is filed: what the HARD version
  // stands for changes.
  void touchHard(const Object* p_o);

  // What a deletion pass must still take out of the lists for one object:
  // the lists it was filed in when it was removed, one bit each.
  struct Leaving {
    int id;
    Object* p_object;
    std::string type;
    int altitude;
    unsigned lists;
  };
  enum LeavingList : unsigned { IN_OBJECTS = 1, IN_TYPE = 2, IN_VISIBLE = 4, IN_SOLID = 8, IN_INACTIVE = 16 };
  // A list as the queries see it: without the objects that have left.
  ObjectList present(const ObjectList& list) const;
  bool isLeaving(const Object* p_o) const;
  // Takes the objects of the pass out of the lists now; logs those that
  // were missing.
  void settleDeletions();
  // Drops from the list, once each, the leaving objects marked with the bit
  // (and, for a type or an altitude, filed under it).
  void dropLeaving(ObjectList& list, unsigned bit, const std::string* p_type, int altitude);
  // Before the object is touched: an object made at the address of one that
  // has left must not be taken for it.
  void settleFor(const Object* p_o);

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
  std::uint64_t hard_version;
  bool want_index;
  bool index_current;
  int deletion_depth;
  std::vector<Leaving> leaving;
  std::unordered_map<const Object*, size_t> leaving_index;
};

}  // namespace zp
