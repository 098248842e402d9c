// One grid cell's state in a path search: the best cost found so far, the
// estimate through it, and the cell it is reached from. Owned by its PathFind.
#pragma once

namespace zp {

// Plain data, left uninitialised when allocated: a search writes every field
// of a node before it reads any.
struct PathNode {
  float g;
  float f;
  // The parent cell (x, y).
  int parent_x;
  int parent_y;
};

}  // namespace zp
