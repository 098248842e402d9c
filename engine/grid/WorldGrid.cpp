#include <zephel/grid/WorldGrid.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <zephel/core/LogManager.h>
#include <zephel/geometry/Box.h>
#include <zephel/geometry/Vector.h>
#include <zephel/world/SceneGraph.h>
#include <zephel/world/SpatialGrid.h>
#include <zephel/world/WorldManager.h>

namespace zp {

namespace {

// The boundary's extent in whole cells, truncated, as the path finder counts
// them; never negative, and no larger than a grid can be.
int cellsIn(float extent) {
  if (!(extent >= 1.0f)) return 0;
  if (extent >= 65536.0f) return 65536;
  return static_cast<int>(extent);
}

}  // namespace

int gridOfHardObjects(BitGrid& cells, const Object* p_exclude) {
  const Box boundary = WorldManager::getInstance().getBoundary();
  const int width = cellsIn(boundary.getHorizontal());
  const int height = cellsIn(boundary.getVertical());
  if (width == 0 || height == 0) {
    LogManager::getInstance().writeLog(
        "gridOfHardObjects(): Error! World boundary %g x %g holds no cell. Grid unchanged.",
        static_cast<double>(boundary.getHorizontal()), static_cast<double>(boundary.getVertical()));
    return -1;
  }
  BitGrid grid;
  if (grid.resize(width, height) != 0) return -1;
  std::vector<SpatialGrid::Hit> hits;
  // Every solid object that meets the points of the cells, as the collision
  // test finds them (edges included).
  WorldManager::getInstance().getSceneGraph().solidBoxesMeeting(
      Box(Vector(0, 0), static_cast<float>(width - 1), static_cast<float>(height - 1)), p_exclude, hits);
  for (const SpatialGrid::Hit& hit : hits) {
    if (hit.tag == 0) continue;
    // The whole points from x to far_x, in double so that no box, however
    // large or odd, overflows the conversion; a box that is no number holds
    // none.
    const double x_from = std::max(0.0, std::ceil(static_cast<double>(hit.x)));
    const double x_to = std::min(static_cast<double>(width - 1), std::floor(static_cast<double>(hit.far_x)));
    const double y_from = std::max(0.0, std::ceil(static_cast<double>(hit.y)));
    const double y_to = std::min(static_cast<double>(height - 1), std::floor(static_cast<double>(hit.far_y)));
    if (!(x_from <= x_to) || !(y_from <= y_to)) continue;
    for (int y = static_cast<int>(y_from); y <= static_cast<int>(y_to); y++)
      for (int x = static_cast<int>(x_from); x <= static_cast<int>(x_to); x++) grid.set(x, y, true);
  }
  cells = std::move(grid);
  return 0;
}

}  // namespace zp
