// The manager that owns every game object: it files them in its scene graph,
// moves and collides them once per step, keeps the view, draws them by
// altitude and deletes them at the end of the step they were marked in.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include <zephel/core/Manager.h>
#include <zephel/core/ObjectList.h>
#include <zephel/world/Box.h>
#include <zephel/world/SceneGraph.h>
#include <zephel/world/Vector.h>

namespace zp {

class Object;

class WorldManager : public Manager {
 public:
  static WorldManager& getInstance();

  int startUp() override;
  void shutDown() override;
  bool isValid(std::string event_name) const override;

  int insertObject(Object* p_o);
  int removeObject(Object* p_o);
  // Defers the deletion to the end of the current (or next) update.
  int markForDelete(Object* p_o);

  // The active objects, then the inactive ones when asked for.
  ObjectList getAllObjects(bool include_inactive = false) const;
  ObjectList getCollisions(const Object* p_o, Vector where) const;

  Box getBoundary() const;
  void setBoundary(Box new_boundary);
  Box getView() const;
  void setView(Box new_view);
  Vector getViewSlack() const;
  void setViewSlack(Vector new_view_slack);
  // Centres the view on the position, kept inside the boundary.
  void setViewPosition(Vector view_position);
  // The object the view follows (null for none); choosing one centres the
  // view on it at once.
  int setViewFollowing(Object* p_new_view_following);
  Object* getViewFollowing() const;

  SceneGraph& getSceneGraph();

  // 0 if the object was moved, -1 if the move was refused.
  int moveObject(Object* p_o, Vector where);
  void update();
  void draw();

 private:
  WorldManager();

  SceneGraph scene_graph;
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

Vector worldToView(Vector world_position);
Vector viewToWorld(Vector view_position);
// The side of O2 that O1 touches, as a unit step from O2 towards O1.
Vector getNormal(const Object* p_o1, const Object* p_o2);

}  // namespace zp
