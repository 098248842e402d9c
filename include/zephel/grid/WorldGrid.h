/// \file
/// Grids read from the world: which cells its HARD objects hold, for a field
/// of view or a Dijkstra map over the world as it stands.
#pragma once

#include <zephel/grid/BitGrid.h>

namespace zp {

class Object;

/// Sizes the grid as the world's boundary in whole cells (cells (x, y) from
/// (0, 0), as the path finder counts them) and sets every cell whose point
/// (x, y) a HARD object's world box holds, edges included, leaving out
/// p_exclude (a HARD viewer or monster that should not block itself). 0; -1
/// and the grid unchanged for a boundary of no whole cell
/// ("gridOfHardObjects(): Error! World boundary %g x %g holds no cell. Grid unchanged.")
/// or one BitGrid::resize refuses (its line).
int gridOfHardObjects(BitGrid& cells, const Object* p_exclude = nullptr);

}  // namespace zp
