/*
 * Keeps each object filed in the lists the world queries, and keeps the solid ones in a spatial
 * grid whose queries must give the same answers as a scan of solid_objects. Each update method is
 * called before the object's attribute changes, so it reads the old value from the object and
 * takes the new one as an argument. Between beginDeletions and the matching endDeletions,
 * removeDeletedObject only records an object in leaving; queries hide it through present and
 * isLeaving, and settleDeletions later takes every recorded object out at once. Changes that may
 * affect HARD objects or the index bump hard_version, so a caller comparing getHardVersion values
 * can tell when to refresh.
 */
#include <zephel/world/SceneGraph.h>

#include <new>

#include <zephel/core/Config.h>
#include <zephel/core/LoopState.h>
#include <zephel/core/LogManager.h>
#include <zephel/core/ObjectListIterator.h>
#include <zephel/core/utility.h>
#include <zephel/world/Object.h>

namespace zp {

// visible_objects holds one list per altitude from 0 to MAX_ALTITUDE, so the array size has to
// follow this constant.
static_assert(MAX_ALTITUDE == 4, "one visible list per altitude");

namespace {

// Inclusive at both ends: with MAX_ALTITUDE 4, altitudes 0 to 4 pass, and -1 or 5 fail.
bool altitudeInRange(int altitude) { return altitude >= 0 && altitude <= MAX_ALTITUDE; }

// The index tags HARD objects, so that a search can tell them without
// reading the object.
std::uint8_t hardTag(const Object* p_o) { return p_o->getSolidness() == HARD ? 1 : 0; }

// While the game is over objects are torn down in bulk, so most filing
// failures are tolerated silently then.
bool gameOver() { return LoopState::getInstance().getGameOver(); }

// This is a linear search, used by updateActive to check that the object is filed where its
// current activity says it is.
bool listed(const ObjectList& list, const Object* p_o) {
  ObjectListIterator li(&list);
  for (li.first(); !li.isDone(); li.next())
    if (li.currentObject() == p_o) return true;
  return false;
}

}  // namespace

// hard_version starts at 1 and want_index at true, so startUp builds the index unless
// setIndexed(false) came first.
SceneGraph::SceneGraph() : next_rank(0), hard_version(1), want_index(true), index_current(true), deletion_depth(0) {}

int SceneGraph::startUp() {
  // Pending deletions are settled before type_map is cleared, because settling looks each object's
  // type list up there.
  settleDeletions();
  ++hard_version;
  type_map.clear();
  LogManager::getInstance().writeLog(1, "Scenegraph configuration: SIMPLE");
  const Config& config = Config::getInstance();
  int width = config.getGridWidth();
  int height = config.getGridHeight();
  // setCellSize rejects a non-positive or non-finite size and keeps the old one, which the warning
  // reports. On success it empties the grid.
  if (solid_index.setCellSize(static_cast<float>(width), static_cast<float>(height)) != 0) {
    LogManager::getInstance().writeLog(
        "SceneGraph::startUp(): Warning! grid cell %d x %d is not positive. Using %g x %g.", width, height,
        static_cast<double>(solid_index.getCellWidth()), static_cast<double>(solid_index.getCellHeight()));
  }
  // Files every solid object again; this is needed after setCellSize has emptied the grid.
  if (want_index) rebuildIndex();
  return 0;
}

// No object is deleted here: pending deletions are settled and the type lists dropped.
void SceneGraph::shutDown() {
  settleDeletions();
  ++hard_version;
  type_map.clear();
}

// An inactive object goes only to inactive_objects. An active one is filed in objects, then its
// type list, then solid_objects and the index if solid, then the visible list of its altitude if
// visible. The first failure logs and returns -1, and the lists already filed keep the object.
int SceneGraph::insertObject(Object* p_o) {
  // If this pointer is still pending deletion, that deletion is settled now. Otherwise settling
  // later would take out the filing made here.
  settleFor(p_o);
  touchHard(p_o);
  LogManager& log_manager = LogManager::getInstance();
  if (!p_o->isActive()) return inactive_objects.insert(p_o);

  if (objects.insert(p_o) != 0) {
    log_manager.writeLog("SceneGraph::insertObject(): Error! unable to insert active Object (id %d)", p_o->getId());
    return -1;
  }
  if (type_map[p_o->getType()].insert(p_o) != 0) {
    log_manager.writeLog("SceneGraph::insertObject(): Error! unable to insert Object (id %d) into type map",
                         p_o->getId());
    return -1;
  }
  if (p_o->isSolid()) {
    if (solid_objects.insert(p_o) != 0) {
      log_manager.writeLog("SceneGraph::insertObject(): Error! unable to insert solid Object (id %d)", p_o->getId());
      return -1;
    }
    indexSolid(p_o, p_o->getSolidness());
  }
  // An invisible object is done here, whatever its altitude.
  if (!p_o->isVisible()) return 0;
  int altitude = p_o->getAltitude();
  // An altitude out of range leaves the object filed everywhere except in a visible list.
  if (!altitudeInRange(altitude)) {
    log_manager.writeLog("SceneGraph::insertObject(): Warning! Altitude %d not in range [%d,%d]", altitude, 0,
                         MAX_ALTITUDE);
    return -1;
  }
  if (visible_objects[altitude].insert(p_o) != 0) {
    log_manager.writeLog("SceneGraph::insertObject(): Error! unable to insert visible object (id %d)", p_o->getId());
    return -1;
  }
  return 0;
}

// Mirrors insertObject. The lists to leave are chosen from the object's current activity, type,
// visibility, altitude and solidity, so these must match what they were when it was filed.
int SceneGraph::removeObject(Object* p_o) {
  settleFor(p_o);
  touchHard(p_o);
  bool failed = false;
  if (!p_o->isActive()) {
    failed = inactive_objects.remove(p_o) != 0;
  } else {
    // Every removal is attempted, even after one has failed.
    if (objects.remove(p_o) != 0) failed = true;
    auto entry = type_map.find(p_o->getType());
    if (entry == type_map.end() || entry->second.remove(p_o) != 0) failed = true;
    if (p_o->isVisible()) {
      int altitude = p_o->getAltitude();
      if (!altitudeInRange(altitude) || visible_objects[altitude].remove(p_o) != 0) failed = true;
    }
    if (p_o->isSolid()) {
      // The index is touched only when the list held the object, which keeps the two in step.
      if (solid_objects.remove(p_o) == 0)
        unindexSolid(p_o);
      else
        failed = true;
    }
  }
  if (failed) {
    LogManager::getInstance().writeLog("SceneGraph::removeObject(): Error removing Object (id %d)! Pointer is %p.",
                                       p_o->getId(), static_cast<void*>(p_o));
    return -1;
  }
  return 0;
}

// Moves the object as a whole between inactive_objects and the active lists. While the game is
// over, failures in the objects, visible, solid and inactive lists are neither logged nor counted;
// a type map failure always counts.
int SceneGraph::updateActive(Object* p_o, bool new_active) {
  if (p_o->isActive() == new_active) return 0;
  settleFor(p_o);
  touchHard(p_o);
  LogManager& log_manager = LogManager::getInstance();
  // An object the world does not hold (made before it started, or taken out)
  // belongs to whoever made it: filing it now would hand it to the world too,
  // which would delete it a second time at shut-down.
  if (!listed(new_active ? inactive_objects : objects, p_o)) {
    log_manager.writeLog("SceneGraph::updateActive(): Error! Object (id %d) not filed. Activity unchanged.",
                         p_o->getId());
    return -1;
  }
  std::string type = p_o->getType();
  int altitude = p_o->getAltitude();
  int result = 0;

  // Deactivating drops every active filing, then adds the object to inactive_objects. Each step
  // runs even after an earlier one has failed.
  if (!new_active) {
    if (objects.remove(p_o) != 0 && !gameOver()) {
      log_manager.writeLog("SceneGraph::updateActive(): remove object (%s) failed for objects!", type.c_str());
      result = -1;
    }
    auto entry = type_map.find(type);
    if (entry == type_map.end() || entry->second.remove(p_o) != 0) result = -1;
    if (p_o->isVisible() && (!altitudeInRange(altitude) || visible_objects[altitude].remove(p_o) != 0) && !gameOver()) {
      log_manager.writeLog("SceneGraph::updateActive(): remove visible object (%s) failed for visible_objects!",
                           type.c_str());
      result = -1;
    }
    if (p_o->isSolid()) {
      if (solid_objects.remove(p_o) == 0) {
        unindexSolid(p_o);
      } else if (!gameOver()) {
        log_manager.writeLog("SceneGraph::updateActive(): remove object (%s) failed for solid_objects!", type.c_str());
        result = -1;
      }
    }
    if (inactive_objects.insert(p_o) != 0 && !gameOver()) {
      log_manager.writeLog("SceneGraph::updateActive(): insert object (%s) failed for inactive_objects!", type.c_str());
      result = -1;
    }
    return result;
  }

  // Activating does the reverse, except that a type map failure returns at once, before the
  // visible, solid and inactive lists are touched.
  if (objects.insert(p_o) != 0 && !gameOver()) {
    log_manager.writeLog("SceneGraph::updateActive(): insert Object (%s) failed for objects!", type.c_str());
    result = -1;
  }
  if (type_map[type].insert(p_o) != 0) {
    log_manager.writeLog("SceneGraph::updateActive(): Error! insert Object (%s) failed for type map!", type.c_str());
    return -1;
  }
  if (p_o->isVisible() && (!altitudeInRange(altitude) || visible_objects[altitude].insert(p_o) != 0) && !gameOver()) {
    log_manager.writeLog("SceneGraph::updateActive(): insert Object (%s) failed for visible_objects!", type.c_str());
    result = -1;
  }
  if (p_o->isSolid()) {
    if (solid_objects.insert(p_o) == 0) {
      indexSolid(p_o, p_o->getSolidness());
    } else if (!gameOver()) {
      log_manager.writeLog("SceneGraph::updateActive(): insert object (%s) failed for solid_objects!", type.c_str());
      result = -1;
    }
  }
  if (inactive_objects.remove(p_o) != 0 && !gameOver()) {
    log_manager.writeLog("SceneGraph::updateActive(): remove object (%s) failed for inactive_objects!", type.c_str());
    result = -1;
  }
  return result;
}

int SceneGraph::updateAltitude(Object* p_o, int new_altitude) {
  // Inactive objects sit in no visible list, so only active ones are moved. Both altitudes are
  // checked before any list changes. An invisible object gets the checks but no move. Example: a
  // visible object going from 2 to 4 leaves visible_objects[2] and joins visible_objects[4].
  if (!p_o->isActive()) return 0;
  settleFor(p_o);
  LogManager& log_manager = LogManager::getInstance();
  if (!altitudeInRange(new_altitude)) {
    log_manager.writeLog("SceneGraph::updateAltitude(): New altitude %d not in [%d,%d]!  No update.", new_altitude, 0,
                         MAX_ALTITUDE);
    return -1;
  }
  int old_altitude = p_o->getAltitude();
  if (!altitudeInRange(old_altitude)) {
    log_manager.writeLog("SceneGraph::updateAltitude(): Old altitude %d not in [%d,%d]! This is unxepected. No update.",
                         old_altitude, 0, MAX_ALTITUDE);
    return -1;
  }
  if (!p_o->isVisible()) return 0;
  // While the game is over, a missing old filing is ignored and the insert still goes ahead.
  if (visible_objects[old_altitude].remove(p_o) != 0 && !gameOver()) {
    log_manager.writeLog("SceneGraph::updateAltitude(): remove from old altitude (%d) failed!", old_altitude);
    return -1;
  }
  if (visible_objects[new_altitude].insert(p_o) != 0) {
    log_manager.writeLog("SceneGraph::updateAltitude()): insert visible object at altitude %d failed!", new_altitude);
    return -1;
  }
  return 0;
}

// Bumps hard_version on every call for an active object. There are three cases: solid to SPECTRAL
// leaves solid_objects and the index; solid to solid only retags the index entry, with 1 for HARD;
// SPECTRAL to solid joins both.
int SceneGraph::updateSolidness(Object* p_o, int new_solidness) {
  if (!p_o->isActive()) return 0;
  settleFor(p_o);
  ++hard_version;
  bool solid_now = p_o->isSolid();
  bool solid_next = new_solidness == HARD || new_solidness == SOFT;
  if (solid_now && new_solidness == SPECTRAL) {
    if (solid_objects.remove(p_o) == 0)
      unindexSolid(p_o);
    else if (!gameOver())
      LogManager::getInstance().writeLog("SceneGraph::updateSolidness(): unable to remove solid object (%s)",
                                         p_o->getType().c_str());
    return 0;
  }
  // setTag refreshes the copy of the tag held in each cell the object covers. Nothing else updates
  // those copies on a change of solidness.
  if (solid_now && solid_next && index_current) solid_index.setTag(p_o, new_solidness == HARD ? 1 : 0);
  if (p_o->getSolidness() == SPECTRAL && solid_next) {
    if (solid_objects.insert(p_o) == 0) {
      // Filed before the object takes its new solidness.
      indexSolid(p_o, new_solidness);
    } else if (!gameOver()) {
      LogManager::getInstance().writeLog("SceneGraph::updateSolidness(): Error! unable to insert solid object");
      return -1;
    }
  }
  return 0;
}

// Only active objects sit in visible lists. An altitude out of range counts as a failure in both
// directions, and while the game is over any failure returns 0 without a log.
int SceneGraph::updateVisible(Object* p_o, bool new_visible) {
  if (!p_o->isActive() || p_o->isVisible() == new_visible) return 0;
  settleFor(p_o);
  int altitude = p_o->getAltitude();
  bool ok = altitudeInRange(altitude);
  if (new_visible) {
    ok = ok && visible_objects[altitude].insert(p_o) == 0;
  } else {
    ok = ok && visible_objects[altitude].remove(p_o) == 0;
  }
  if (ok || gameOver()) return 0;
  if (new_visible)
    LogManager::getInstance().writeLog("SceneGraph::updateVisible(): unable to add visible object (%s)",
                                       p_o->getType().c_str());
  else
    LogManager::getInstance().writeLog("SceneGraph::updateVisible(): unable to remove visible object (%s)",
                                       p_o->getType().c_str());
  return -1;
}

// Expects an active object, since only active objects are in type_map. The object leaves its old
// type's list before joining the new one; type_map[new_type] creates that list if it is absent.
int SceneGraph::updateType(Object* p_o, std::string new_type) {
  settleFor(p_o);
  std::string old_type = p_o->getType();
  auto entry = type_map.find(old_type);
  if (entry == type_map.end() || entry->second.remove(p_o) != 0) {
    LogManager::getInstance().writeLog("SceneGraph::updateType(): Error! Unable to remove Object (%d) type %s",
                                       p_o->getId(), old_type.c_str());
    return -1;
  }
  if (type_map[new_type].insert(p_o) != 0) {
    LogManager::getInstance().writeLog("SceneGraph::updateType(): Error! Unable to insert Object (%d) type %s",
                                       p_o->getId(), old_type.c_str());
    return -1;
  }
  return 0;
}

// Called before the object moves, so the index entry is refiled for the box the object will have
// at new_position. move ignores objects that are not in the index. On failure the index is given
// up and later queries scan; the result is 0 either way.
int SceneGraph::updatePosition(Object* p_o, Vector new_position) {
  touchHard(p_o);
  if (!index_current) return 0;
  if (solid_index.move(p_o, getWorldBox(p_o, new_position)) != 0) {
    LogManager::getInstance().writeLog(
        "SceneGraph::updatePosition(): Error! unable to move Object (id %d) in the spatial index. Scanning instead.",
        p_o->getId());
    dropIndex();
  }
  return 0;
}

// These queries answer with the list minus any objects pending deletion.
ObjectList SceneGraph::activeObjects() const { return present(objects); }

ObjectList SceneGraph::inactiveObjects() const { return present(inactive_objects); }

// Applies the same filtering as activeObjects, into the caller's vector, which is emptied first.
void SceneGraph::copyActiveObjects(std::vector<Object*>& copy) const {
  copy.clear();
  ObjectListIterator li(&objects);
  for (li.first(); !li.isDone(); li.next())
    if (!isLeaving(li.currentObject())) copy.push_back(li.currentObject());
}

ObjectList SceneGraph::visibleObjects(int altitude) const {
  if (!altitudeInRange(altitude)) {
    LogManager::getInstance().writeLog("SceneGraph::visibleObjects(): Warning! altitude %d not in [%d,%d].", altitude,
                                       0, MAX_ALTITUDE);
    return ObjectList();
  }
  return present(visible_objects[altitude]);
}

ObjectList SceneGraph::solidObjects() const { return present(solid_objects); }

ObjectList SceneGraph::objectsOfType(std::string type) const {
  auto entry = type_map.find(type);
  if (entry == type_map.end()) return ObjectList();
  return present(entry->second);
}

// The index query fails when the box lies beyond the grid's cell limit, covers too many cells, or
// memory runs out. Any partial result is then discarded and the scan answers instead, so the
// answer does not depend on whether the index could be used.
ObjectList SceneGraph::getCollisions(const Object* p_o, Vector where) const {
  if (index_current) {
    ObjectList collisions;
    if (solid_index.query(getWorldBox(p_o, where), p_o, collisions) == 0) return collisions;
  }
  return scanCollisions(p_o, where);
}

// Tests each solid object's world box against p_o's box moved to where, skipping p_o and objects
// pending deletion. Results therefore follow the order of solid_objects.
ObjectList SceneGraph::scanCollisions(const Object* p_o, Vector where) const {
  ObjectList collisions;
  Box moved = getWorldBox(p_o, where);
  ObjectListIterator li(&solid_objects);
  for (li.first(); !li.isDone(); li.next()) {
    Object* p_other = li.currentObject();
    if (p_other == p_o || isLeaving(p_other)) continue;
    if (boxIntersectsBox(getWorldBox(p_other), moved)) collisions.insert(p_other);
  }
  return collisions;
}

// On the scan path, builds the same Hit records the index gives: the corners, and a tag of 1 for
// HARD.
void SceneGraph::solidBoxesMeeting(Box box, const Object* p_exclude, std::vector<SpatialGrid::Hit>& found) const {
  if (index_current && solid_index.queryBoxes(box, p_exclude, found) == 0) return;
  // found is emptied here because the index may not have been asked, and so may not have cleared
  // it.
  found.clear();
  ObjectListIterator li(&solid_objects);
  for (li.first(); !li.isDone(); li.next()) {
    Object* p_other = li.currentObject();
    if (p_other == p_exclude || isLeaving(p_other)) continue;
    Box other = getWorldBox(p_other);
    if (!boxIntersectsBox(other, box)) continue;
    float x = other.getCorner().getX();
    float y = other.getCorner().getY();
    found.push_back(SpatialGrid::Hit{p_other, x, y, x + other.getHorizontal(), y + other.getVertical(),
                                     static_cast<std::uint8_t>(p_other->getSolidness() == HARD)});
  }
}

// want_index is remembered, so a later startUp rebuilds the index only when it is wanted.
int SceneGraph::setIndexed(bool new_indexed) {
  ++hard_version;
  want_index = new_indexed;
  if (!new_indexed) {
    dropIndex();
    return 0;
  }
  return rebuildIndex();
}

bool SceneGraph::isIndexed() const { return index_current; }

std::uint64_t SceneGraph::getHardVersion() const { return hard_version; }

// Bumped before the change, using the object's current solidness. Adding, removing, moving or
// toggling the activity of a HARD object changes what callers know of hard boxes.
void SceneGraph::touchHard(const Object* p_o) {
  if (p_o->getSolidness() == HARD) ++hard_version;
}

// solidness is passed in because updateSolidness files the object before it takes its new value.
// Ranks come from next_rank, so index results sort into filing order. Example: after ranks 0 to 6
// have been given out, the next object filed gets 7.
void SceneGraph::indexSolid(Object* p_o, int solidness) {
  if (!index_current) return;
  if (solid_index.insert(p_o, getWorldBox(p_o), next_rank++, solidness == HARD ? 1 : 0) != 0) {
    // Filed twice in solid_objects, or out of memory: either way the index
    // no longer mirrors the list.
    LogManager::getInstance().writeLog(
        "SceneGraph::indexSolid(): Error! unable to file Object (id %d) in the spatial index. Scanning instead.",
        p_o->getId());
    dropIndex();
  }
}

void SceneGraph::unindexSolid(Object* p_o) {
  if (!index_current) return;
  if (solid_index.remove(p_o) != 0) {
    LogManager::getInstance().writeLog(
        "SceneGraph::unindexSolid(): Error! Object (id %d) missing from the spatial index. Scanning instead.",
        p_o->getId());
    dropIndex();
  }
}

// index_current is set before filing so that dropIndex, on a failure, turns it off again. Ranks
// restart at 0 in list order.
int SceneGraph::rebuildIndex() {
  solid_index.clear();
  next_rank = 0;
  index_current = true;
  // Objects that have left are dead: they must not be filed again.
  ObjectList solid = present(solid_objects);
  ObjectListIterator li(&solid);
  for (li.first(); !li.isDone(); li.next()) {
    Object* p_o = li.currentObject();
    if (solid_index.insert(p_o, getWorldBox(p_o), next_rank++, hardTag(p_o)) != 0) {
      LogManager::getInstance().writeLog(
          "SceneGraph::rebuildIndex(): Error! unable to file Object (id %d) in the spatial index. Scanning instead.",
          p_o->getId());
      dropIndex();
      return -1;
    }
  }
  return 0;
}

// The version rises so that callers treat any data they hold about hard boxes as stale.
void SceneGraph::dropIndex() {
  ++hard_version;
  solid_index.clear();
  index_current = false;
}

// The emptiness check skips the map lookup whenever nothing is pending.
bool SceneGraph::isLeaving(const Object* p_o) const {
  return !leaving.empty() && leaving_index.find(p_o) != leaving_index.end();
}

// With nothing pending, the list is returned whole. Otherwise a new list is built without the
// pending objects.
ObjectList SceneGraph::present(const ObjectList& list) const {
  if (leaving.empty()) return list;
  ObjectList kept;
  ObjectListIterator li(&list);
  for (li.first(); !li.isDone(); li.next())
    if (!isLeaving(li.currentObject())) kept.insert(li.currentObject());
  return kept;
}

void SceneGraph::settleFor(const Object* p_o) {
  if (isLeaving(p_o)) settleDeletions();
}

// Passes nest: only the outermost endDeletions settles, and an unmatched end leaves the depth at 0
// instead of going negative.
void SceneGraph::beginDeletions() { deletion_depth++; }

void SceneGraph::endDeletions() {
  if (deletion_depth > 0) deletion_depth--;
  if (deletion_depth == 0) settleDeletions();
}

// Outside a pass, removal is immediate. Inside a pass, the object is recorded with a bit for each
// list it is in, plus its type and altitude, so it can be taken out later even if those attributes
// change. Queries skip it meanwhile.
int SceneGraph::removeDeletedObject(Object* p_o) {
  if (deletion_depth == 0 || p_o == nullptr) return removeObject(p_o);
  // Settling first keeps at most one pending entry per pointer.
  settleFor(p_o);
  touchHard(p_o);
  Leaving entry{p_o->getId(), p_o, std::string(), 0, 0};
  if (!p_o->isActive()) {
    entry.lists = IN_INACTIVE;
  } else {
    entry.lists = IN_OBJECTS | IN_TYPE;
    entry.type = p_o->getType();
    entry.altitude = p_o->getAltitude();
    // An altitude outside the range is a failure, found when the pass ends.
    if (p_o->isVisible()) entry.lists |= IN_VISIBLE;
    if (p_o->isSolid()) {
      entry.lists |= IN_SOLID;
      // The index answers queries during the pass: it must let go now. An
      // object missing from it means the index no longer mirrors the list.
      if (index_current && solid_index.remove(p_o) != 0) {
        LogManager::getInstance().writeLog(
            "SceneGraph::unindexSolid(): Error! Object (id %d) missing from the spatial index. Scanning instead.",
            p_o->getId());
        dropIndex();
      }
    }
  }
  // leaving_index maps the pointer to its position in leaving, and the two must stay in step. If
  // either insertion fails, the map entry is taken back.
  try {
    leaving_index.emplace(p_o, leaving.size());
    leaving.push_back(entry);
  } catch (const std::bad_alloc&) {
    // No room to defer: take it out the slow way.
    leaving_index.erase(p_o);
    return removeObject(p_o);
  }
  return 0;
}

// Rebuilds the list without the pending objects filed in it, clearing the entry's bit for each one
// dropped. The list is replaced only if something was dropped. When given, p_type and altitude
// limit this to entries recorded under that type or altitude.
void SceneGraph::dropLeaving(ObjectList& list, unsigned bit, const std::string* p_type, int altitude) {
  ObjectList kept;
  bool dropped = false;
  ObjectListIterator li(&list);
  for (li.first(); !li.isDone(); li.next()) {
    Object* p_o = li.currentObject();
    auto found = leaving_index.find(p_o);
    if (found != leaving_index.end()) {
      Leaving& entry = leaving[found->second];
      // Only the first entry goes, and only from the list the object would
      // have been taken out of, as removeObject takes it.
      bool filed_here = (entry.lists & bit) != 0 && (p_type == nullptr || entry.type == *p_type) &&
                        (altitude < 0 || entry.altitude == altitude);
      if (filed_here) {
        entry.lists &= ~bit;
        dropped = true;
        continue;
      }
    }
    kept.insert(p_o);
  }
  if (dropped) list = kept;
}

// Example: with 16 pending, each one is removed from its lists separately; with 17, each list that
// any entry names is rebuilt in a single pass. Either way, an entry's bit is cleared only when
// that removal succeeds.
void SceneGraph::settleDeletions() {
  if (leaving.empty()) return;
  // A few objects are taken out one at a time, which costs no more than
  // their places in the lists; many by one pass over each list they were in.
  constexpr size_t ONE_AT_A_TIME = 16;
  if (leaving.size() <= ONE_AT_A_TIME) {
    for (Leaving& entry : leaving) {
      Object* p_o = entry.p_object;
      if ((entry.lists & IN_OBJECTS) && objects.remove(p_o) == 0) entry.lists &= ~IN_OBJECTS;
      if ((entry.lists & IN_SOLID) && solid_objects.remove(p_o) == 0) entry.lists &= ~IN_SOLID;
      if ((entry.lists & IN_INACTIVE) && inactive_objects.remove(p_o) == 0) entry.lists &= ~IN_INACTIVE;
      if ((entry.lists & IN_VISIBLE) && altitudeInRange(entry.altitude) &&
          visible_objects[entry.altitude].remove(p_o) == 0)
        entry.lists &= ~IN_VISIBLE;
      if (entry.lists & IN_TYPE) {
        auto type = type_map.find(entry.type);
        if (type != type_map.end() && type->second.remove(p_o) == 0) entry.lists &= ~IN_TYPE;
      }
    }
  } else {
    // any collects which lists hold pending objects, and altitudes collects which visible lists
    // do, so untouched lists are never walked.
    unsigned any = 0;
    bool altitudes[MAX_ALTITUDE + 1] = {};
    for (const Leaving& entry : leaving) {
      any |= entry.lists;
      if ((entry.lists & IN_VISIBLE) && altitudeInRange(entry.altitude)) altitudes[entry.altitude] = true;
    }
    if (any & IN_OBJECTS) dropLeaving(objects, IN_OBJECTS, nullptr, -1);
    if (any & IN_SOLID) dropLeaving(solid_objects, IN_SOLID, nullptr, -1);
    if (any & IN_INACTIVE) dropLeaving(inactive_objects, IN_INACTIVE, nullptr, -1);
    for (int altitude = 0; altitude <= MAX_ALTITUDE; altitude++)
      if (altitudes[altitude]) dropLeaving(visible_objects[altitude], IN_VISIBLE, nullptr, altitude);
    if (any & IN_TYPE) {
      // done makes each type list get walked once, however many pending objects share that type.
      std::map<std::string, bool> done;
      for (const Leaving& entry : leaving) {
        if (!(entry.lists & IN_TYPE) || done[entry.type]) continue;
        done[entry.type] = true;
        auto type = type_map.find(entry.type);
        if (type != type_map.end()) dropLeaving(type->second, IN_TYPE, &type->first, -1);
      }
    }
  }
  // Whatever is still marked was not where it was filed.
  std::vector<Leaving> settled;
  // leaving is swapped out and leaving_index cleared before logging, so nothing remains pending
  // after this call.
  settled.swap(leaving);
  leaving_index.clear();
  // An entry with bits left names a list from which its object could not be removed.
  for (const Leaving& entry : settled) {
    if (entry.lists == 0) continue;
    LogManager::getInstance().writeLog("SceneGraph::removeObject(): Error removing Object (id %d)! Pointer is %p.",
                                       entry.id, static_cast<void*>(entry.p_object));
  }
}

}  // namespace zp
