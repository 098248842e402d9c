// A route of cell positions with the index of the node a follower is heading
// for. Built by path searches, carried by path events, kept by objects.
#pragma once

#include <vector>

#include <zephel/world/Vector.h>

namespace zp {

class Path {
 public:
  Path();

  void clear();
  void addNode(Vector node);
  int getNodeCount() const;
  // The node at i, or (0, 0) when i is outside the route.
  Vector getNode(int i) const;

  int getIndex() const;
  // -1 and no change when i is not a node of the route.
  int setIndex(int i);
  bool isDone() const;
  // The node at the index, or (0, 0) when the route is done.
  Vector getCurrentNode() const;
  // Moves to the next node; never past the end.
  void next();

  bool operator==(const Path& other) const;

 private:
  std::vector<Vector> nodes;
  int index;
};

}  // namespace zp
