/// \class zp::PathMap
/// What a path search reads of the place it crosses: the boundary that sizes
/// its grid, the solid objects it goes round, a stamp that tells it when those
/// may have changed, and the spare storage it borrows per-cell memory from.
/// The path manager keeps one for the world (PathManager::getWorldMap()); a
/// map must outlive every search made on it.
#pragma once

#include <zephel/geometry/Box.h>

namespace zp {

class SceneGraph;
class SpareStorage;

class PathMap {
 public:
  virtual ~PathMap() = default;

  /// The area searched: its width and height in whole cells give the cells
  /// (x, y) from (0, 0) that a search may enter. Read when a search is made,
  /// which sizes its storage by it, and again whenever the stamp changes.
  virtual Box getBoundary() const = 0;
  /// The solid objects, read only: a cell is blocked where the seeker placed
  /// on it would meet a HARD one.
  virtual const SceneGraph& getSceneGraph() const = 0;
  /// A number that stays the same only while the boundary and the solid
  /// objects cannot change; a search looks at them again when it differs from
  /// the one it last saw.
  virtual unsigned long long getStamp() = 0;
  /// Where the searches on this map take their per-cell storage from and
  /// leave it when they end.
  virtual SpareStorage& getSpareStorage() = 0;
};

}  // namespace zp
