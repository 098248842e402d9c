/// \class zp::WorldManager
/// The manager that owns every game object: it files them in its scene graph,
/// moves and collides them once per step, keeps the view, draws them by
/// altitude and deletes them at the end of the step they were marked in.
///
/// The world's boundary and the view start as large as the window (in
/// cells). A world larger than the window scrolls with the object the view
/// follows:
/// \code
/// zp::WorldManager& world_manager = zp::WorldManager::getInstance();
/// world_manager.setBoundary(zp::Box(zp::Vector(0, 0), 200, 60));  // the whole world, in cells
/// auto p_hero = new Hero;                                          // objects file themselves
/// world_manager.setViewFollowing(p_hero);                          // the view keeps it in sight
/// ...
/// world_manager.markForDelete(p_coin);  // deleted at the end of this step's update
/// zp::Event level_done;                 // a game's own event, to every object registered for it
/// level_done.setType("LevelDone");
/// world_manager.onEvent(&level_done);
/// \endcode
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <zephel/core/Manager.h>
#include <zephel/core/ObjectList.h>
#include <zephel/geometry/Box.h>
#include <zephel/world/SceneGraph.h>
#include <zephel/geometry/Vector.h>

namespace zp {

class Object;

class WorldManager : public Manager {
 public:
  /// The one instance, created at the first call and alive until the program exits.
  static WorldManager& getInstance();

  /// Starts with no objects, a boundary and view of size 0 and no slack
  /// (the game manager then sizes them to the window). 0, also when already
  /// started ("WorldManager::startup(): already started."); -1 when the scene
  /// graph fails ("WorldManager::startUp(): Error! Unable to startup Scenegraph").
  int startUp() override;
  /// Deletes every object, active or not; objects made meanwhile are refused.
  void shutDown() override;
  /// True for every label but those the engine delivers otherwise:
  /// "zp-keyboard", "zp-mouse" and "zp-step" are refused with
  /// "WorldManager::isValid(): WorldManager does not handle %s", and
  /// "zp-collision" and "zp-out" with
  /// "WorldManager::isValid(): Event %s handled automatically.".
  bool isValid(std::string event_name) const override;

  /// Files the object; called by Object's constructor. 0, or -1 for a null
  /// object ("WorldManager::insertObject(): Error! No Object given."), before
  /// start-up (the object is then not the world's), or when the scene graph fails.
  int insertObject(Object* p_o);
  /// Takes the object out of the world; called by Object's destructor. 0, or
  /// -1 for a null object ("WorldManager::removeObject(): Error! No Object given.")
  /// or one the world does not hold.
  int removeObject(Object* p_o);
  /// Defers the deletion to the end of the current (or next) update; marking
  /// twice deletes once. 0, or -1 when memory runs out
  /// ("WorldManager::markForDelete(): Error! unable to add Object %p to deletions list").
  int markForDelete(Object* p_o);

  /// The active objects, then the inactive ones when asked for.
  ObjectList getAllObjects(bool include_inactive = false) const;
  /// The solid objects that p_o, placed at where, would meet; empty for a
  /// null object ("WorldManager::getCollisions(): Error! No Object given.").
  ObjectList getCollisions(const Object* p_o, Vector where) const;
  /// What is at a cell: the active objects, solid or not, whose world box
  /// holds the cell's centre, edges included, in the order they were filed.
  /// The cell is the one the position lies in (rounded to the nearest whole
  /// cell, as positions are drawn); no probe object is made.
  ObjectList objectsAt(Vector cell) const;

  /// Sends the object an EventTimer carrying the name, steps steps from the
  /// step under way, in the world's update of that step: 1 is the next
  /// step's update, whether the timer is set before this step's update (in
  /// a step, keyboard or mouse handler), during it (in a collision or a
  /// timer handler) or after it (in a path event). 0 is this step's update
  /// if it is still to come, else the next one's, so that a handler that
  /// sets a timer of 0 steps does not run again in the same update. Timers
  /// sent in one update go in the order they were set. Counting steps, not
  /// time, a replay fires them at the same steps. A timer is cancelled when
  /// its object is marked for deletion or deleted, and dropped unsent when
  /// its object is inactive as it runs out. 0; -1 with
  /// "WorldManager::setTimer(): Error! No Object given.",
  /// "WorldManager::setTimer(): Error! %d steps is negative." or
  /// "WorldManager::setTimer(): Error! Object (id %d) is being deleted.".
  int setTimer(Object* p_o, int steps, std::string name = "");
  /// Cancels every timer of the object; how many there were.
  int cancelTimers(const Object* p_o);
  /// How many timers the object has yet to receive.
  int getTimerCount(const Object* p_o) const;

  /// The world's extent in cells.
  Box getBoundary() const;
  /// Sets the world's extent in cells; objects that leave it get "zp-out".
  void setBoundary(Box new_boundary);
  /// The part of the world the window shows, in cells.
  Box getView() const;
  /// Sets the part of the world the window shows.
  void setView(Box new_view);
  /// How far, as a share of the view's width and height (0 to 1), the
  /// followed object may stray from the view's centre before the view moves.
  Vector getViewSlack() const;
  /// Sets the slack; values outside 0 to 1 are kept but logged as
  /// "WorldManager::setViewSlack(): Warning! view slack units out of range [0-1]".
  void setViewSlack(Vector new_view_slack);
  /// Centres the view on the position, kept inside the boundary.
  void setViewPosition(Vector view_position);
  /// The object the view follows (null for none); choosing one centres the
  /// view on it at once. Always 0.
  int setViewFollowing(Object* p_new_view_following);
  /// The object the view follows, or null.
  Object* getViewFollowing() const;

  /// The index of the objects, for queries such as objectsOfType.
  SceneGraph& getSceneGraph();

  /// Moves the object to where, with collisions: every solid object it would
  /// meet gets an EventCollision, as does the object itself. A HARD object is
  /// stopped by HARD ones (or slides along them, see Object::setAvoidCollisions),
  /// and an object with no_soft by SOFT ones too. An object whose box leaves
  /// the boundary gets an EventOut, and the view follows the object it
  /// follows. 0 if the object was moved, -1 if the move was refused (or the
  /// object is null: "WorldManager::moveObject(): Error! No Object given.").
  int moveObject(Object* p_o, Vector where);
  /// One step of the world: sends the timers due (see setTimer), moves every
  /// active object by its velocity, advances routes and accelerations, then
  /// deletes the objects marked for deletion. Objects created meanwhile wait
  /// for the next step.
  void update();
  /// Draws the visible objects that meet the view, altitude 0 first; view
  /// objects are always drawn.
  void draw();

 private:
  WorldManager();

  // Sends the timers due in this update that were set before it began.
  void fireTimers();

  // A timer waiting for its update.
  struct Timer {
    Object* p_object;
    std::string name;
  };

  SceneGraph scene_graph;
  // Keyed by the index of the update that sends it, then by the order the
  // timers were set in: a walk from the start sends them as they are due.
  std::map<std::pair<long long, long long>, Timer> timers;
  // How many timers each object has, so that deleting an object without
  // any costs no search.
  std::unordered_map<const Object*, int> timer_counts;
  long long next_timer_order;
  // Updates finished since start-up, and the loop's pass the last one ran in.
  long long update_count;
  long long updated_pass;
  ObjectList deletions;
  // The same objects as deletions, so that marking many costs no search.
  std::unordered_set<const Object*> marked;
  // The copy of the active objects that update walks, kept between updates
  // so that a step allocates nothing for it; in_update says it is in use.
  std::vector<Object*> update_objects;
  bool in_update;
  // The object update is deleting now; it has left deletions already.
  Object* p_deleting;
  Object* p_view_following;
  Box boundary;
  Box view;
  Vector view_slack;
};

/// A world position as a position in the window's cells.
Vector worldToView(Vector world_position);
/// A position in the window's cells as a world position.
Vector viewToWorld(Vector view_position);
/// The side of O2 that O1 touches, as a unit step from O2 towards O1; (0, 0)
/// for a null object ("getNormal(): Error! No Object given. Returning (0,0).").
Vector getNormal(const Object* p_o1, const Object* p_o2);

}  // namespace zp
