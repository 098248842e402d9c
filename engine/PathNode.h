// One grid cell's state in a path search: the best cost found so far, the
// estimate through it, and the cell it is reached from. Owned by its PathFind.
#pragma once

#include <utility>

namespace zp {

// Plain data: a search writes every field before it reads any.
struct PathNode {
  float g = 0.0f;
  float f = 0.0f;
  std::pair<int, int> parent{0, 0};
};

}  // namespace zp
