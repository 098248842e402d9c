/// \struct zp::PathNode
/// One grid cell's state in a path search: the best cost found so far, the
/// estimate through it, and the cell it is reached from. Owned by its PathFind.
#pragma once

namespace zp {

// Plain data, left uninitialised when allocated: a search writes every field
// of a node before it reads any.
struct PathNode {
  /// Cost of the best route found so far from the start to this cell.
  float g;
  /// g plus the estimated remaining cost to the goal.
  float f;
  /// The parent cell's x: the cell this one is reached from on that route.
  int parent_x;
  /// The parent cell's y.
  int parent_y;
};

}  // namespace zp
