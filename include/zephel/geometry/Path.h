/// \class zp::Path
/// A route of cell positions with the index of the node a follower is heading
/// for. Built by path searches, carried by path events, kept by objects.
#pragma once

#include <vector>

#include <zephel/geometry/Vector.h>

namespace zp {

class Path {
 public:
  /// An empty route, index 0: done at once.
  Path();

  /// Back to an empty route, index 0.
  void clear();
  /// Appends a node at the end of the route.
  void addNode(Vector node);
  /// The number of nodes.
  int getNodeCount() const;
  /// The node at i, or (0, 0) when i is outside the route.
  Vector getNode(int i) const;

  /// The index of the node a follower is heading for.
  int getIndex() const;
  /// Heads for node i: 0, or -1 and no change when i is not a node of the route.
  int setIndex(int i);
  /// Whether the index is past the last node (an empty route is done).
  bool isDone() const;
  /// The node at the index, or (0, 0) when the route is done.
  Vector getCurrentNode() const;
  /// Moves to the next node; never past the end.
  void next();

  /// Whether the nodes and the index are the same.
  bool operator==(const Path& other) const;

 private:
  std::vector<Vector> nodes;
  int index;
};

}  // namespace zp
