#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <zephel/core/ObjectList.h>
#include <zephel/core/ObjectListIterator.h>
#include <zephel/core/utility.h>
#include <zephel/world/Box.h>
#include <zephel/world/SpatialGrid.h>

namespace {

// The grid never reads an object, so stand-ins are addresses in an array.
alignas(8) char stand_in_storage[64];
zp::Object* standIn(int i) { return reinterpret_cast<zp::Object*>(stand_in_storage + i); }

std::vector<zp::Object*> items(const zp::ObjectList& list) {
  std::vector<zp::Object*> v;
  zp::ObjectListIterator li(&list);
  for (li.first(); !li.isDone(); li.next()) v.push_back(li.currentObject());
  return v;
}

const float NaN = std::numeric_limits<float>::quiet_NaN();
const float INF = std::numeric_limits<float>::infinity();

// Boxes that sit on cell edges, are empty, inside out, not finite, huge or far.
const zp::Box awkward_boxes[] = {
    zp::Box(zp::Vector(0, 0), 2, 3),        // exactly one 2 x 3 cell, far edges on the next cells
    zp::Box(zp::Vector(2, 3), 2, 3),        // the next cell, touching the first at a corner
    zp::Box(zp::Vector(1.5f, 2), 0.5f, 1),  // ends on a cell edge
    zp::Box(zp::Vector(2, 1), 0, 0),        // a point on a cell edge
    zp::Box(zp::Vector(3, 2), -2, 1),       // inside out: only its corner counts
    zp::Box(zp::Vector(-0.5f, -0.5f), 0.99f, 0.99f),
    zp::Box(zp::Vector(-7, -4), 20, 14),      // many cells
    zp::Box(zp::Vector(-1e6f, 0), 2e6f, 1),   // too many cells to file one by one
    zp::Box(zp::Vector(1e12f, 1e12f), 1, 1),  // beyond the cell numbering
    zp::Box(zp::Vector(-3e9f, 2), 1, 1),
    zp::Box(zp::Vector(NaN, 1), 1, 1),
    zp::Box(zp::Vector(1, 1), NaN, 1),
    zp::Box(zp::Vector(-INF, 1), INF, 1),
    zp::Box(zp::Vector(1, 0), 1, INF),
};
const int BOX_COUNT = sizeof(awkward_boxes) / sizeof(awkward_boxes[0]);

// What the grid must answer: the filed objects the intersection test accepts,
// in rank order.
std::vector<zp::Object*> expected(const std::vector<zp::Box>& filed, const std::vector<bool>& present, zp::Box box,
                                  int excluded) {
  std::vector<zp::Object*> v;
  for (int i = 0; i < static_cast<int>(filed.size()); i++)
    if (present[i] && i != excluded && zp::boxIntersectsBox(filed[i], box)) v.push_back(standIn(i));
  return v;
}

}  // namespace

TEST(SpatialGrid, QueriesAgreeWithTheIntersectionTestForAwkwardBoxes) {
  zp::SpatialGrid grid;
  ASSERT_EQ(grid.setCellSize(2, 3), 0);
  std::vector<zp::Box> filed(awkward_boxes, awkward_boxes + BOX_COUNT);
  std::vector<bool> present(BOX_COUNT, true);
  for (int i = 0; i < BOX_COUNT; i++) ASSERT_EQ(grid.insert(standIn(i), filed[i], static_cast<std::uint64_t>(i)), 0);

  int answered = 0;
  int met = 0;
  auto check = [&](const std::string& stage) {
    for (int q = 0; q < BOX_COUNT; q++) {
      SCOPED_TRACE(stage + ", query box " + std::to_string(q));
      zp::ObjectList found;
      // A query too wide for the grid says so, and the caller scans instead.
      if (grid.query(awkward_boxes[q], standIn(q), found) != 0) continue;
      EXPECT_EQ(items(found), expected(filed, present, awkward_boxes[q], q));
      answered++;
      met += found.getCount();
    }
  };
  check("as filed");

  // Every object takes the next one's box, then some go.
  for (int i = 0; i < BOX_COUNT; i++) {
    filed[i] = awkward_boxes[(i + 1) % BOX_COUNT];
    ASSERT_EQ(grid.move(standIn(i), filed[i]), 0);
  }
  check("moved");
  for (int i = 0; i < BOX_COUNT; i += 3) {
    ASSERT_EQ(grid.remove(standIn(i)), 0);
    present[i] = false;
  }
  check("some removed");
  EXPECT_EQ(grid.getCount(), BOX_COUNT - (BOX_COUNT + 2) / 3);
  // Only the boxes that are not finite or cover more than 64 cells go
  // unanswered: seven are left in each of the three stages.
  EXPECT_EQ(answered, 3 * 7);
  EXPECT_GT(met, 3 * BOX_COUNT);
}

TEST(SpatialGrid, RefusesWhatItCannotFile) {
  zp::SpatialGrid grid;
  ASSERT_EQ(grid.insert(standIn(0), zp::Box(zp::Vector(0, 0), 1, 1), 0), 0);
  EXPECT_EQ(grid.insert(standIn(0), zp::Box(zp::Vector(5, 5), 1, 1), 1), -1);
  EXPECT_EQ(grid.insert(nullptr, zp::Box(zp::Vector(5, 5), 1, 1), 1), -1);
  EXPECT_EQ(grid.remove(standIn(1)), -1);
  // Moving an object that is not filed files nothing.
  EXPECT_EQ(grid.move(standIn(1), zp::Box(zp::Vector(0, 0), 1, 1)), 0);
  EXPECT_FALSE(grid.contains(standIn(1)));
  EXPECT_EQ(grid.getCount(), 1);

  for (float size : {0.0f, -1.0f, NaN, INF}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(grid.setCellSize(size, 1), -1);
    EXPECT_EQ(grid.setCellSize(1, size), -1);
  }
  EXPECT_EQ(grid.getCellWidth(), 20.0f);
  EXPECT_EQ(grid.getCellHeight(), 8.0f);
  EXPECT_TRUE(grid.contains(standIn(0)));
}
