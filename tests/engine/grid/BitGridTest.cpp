/*
 * Checks a grid of on/off cells: setting and reading cells, counting and filling them, resizing,
 * and the single log line with which a bad size or an off-grid cell is refused while the grid
 * stays as it was.
 */
#include <zephel/grid/BitGrid.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"

namespace {

using BitGridTest = zp_test::LogCapture;

TEST_F(BitGridTest, CellsAreSetAndReadRowByRowAndOffTheGridReadsClear) {
  zp::BitGrid grid;
  EXPECT_EQ(grid.getWidth(), 0);
  EXPECT_FALSE(grid.get(0, 0));
  ASSERT_EQ(grid.resize(3, 2), 0);
  EXPECT_EQ(grid.set(2, 1, true), 0);
  EXPECT_EQ(grid.set(0, 0, true), 0);
  EXPECT_TRUE(grid.get(2, 1));
  EXPECT_FALSE(grid.get(1, 1));
  EXPECT_FALSE(grid.get(3, 1));
  EXPECT_FALSE(grid.get(-1, 0));
  EXPECT_EQ(grid.count(), 2);
  // Row by row, 3 wide: (0,0) is index 0 and (2,1) is 1 * 3 + 2 = 5.
  EXPECT_EQ(std::vector<int>(grid.data(), grid.data() + 6), (std::vector<int>{1, 0, 0, 0, 0, 1}));
  grid.fill(true);
  EXPECT_EQ(grid.count(), 6);
  ASSERT_EQ(grid.resize(2, 2), 0);
  // Resizing clears every cell, even to a smaller size.
  EXPECT_EQ(grid.count(), 0);
}

TEST_F(BitGridTest, BadSizesAndCellsAreRefusedWithOneLineAndChangeNothing) {
  zp::BitGrid grid;
  ASSERT_EQ(grid.resize(4, 3), 0);
  grid.set(1, 1, true);
  struct Case {
    int width, height;
    std::string line;
  };
  for (const Case& c : std::vector<Case>{
           {0, 3, "BitGrid::resize(): Error! Size 0 x 3 not positive. Grid unchanged."},
           {5, -1, "BitGrid::resize(): Error! Size 5 x -1 not positive. Grid unchanged."},
           {5000, 4000, "BitGrid::resize(): Error! Unable to hold 5000 x 4000 cells. Grid unchanged."},
       }) {
    // 5000 x 4000 is 20 million cells, refused like a size that is not positive.
    const size_t before = messages().size();
    EXPECT_EQ(grid.resize(c.width, c.height), -1);
    EXPECT_EQ(messagesSince(before), std::vector<std::string>{c.line});
  }
  const size_t before = messages().size();
  // On a grid 4 wide, x runs 0 to 3.
  EXPECT_EQ(grid.set(4, 0, true), -1);
  EXPECT_EQ(messagesSince(before),
            std::vector<std::string>{"BitGrid::set(): Error! Cell (4,0) outside the 4 x 3 grid. Nothing set."});
  EXPECT_EQ(grid.getWidth(), 4);
  EXPECT_EQ(grid.getHeight(), 3);
  EXPECT_EQ(grid.count(), 1);
  EXPECT_TRUE(grid.get(1, 1));
}

}  // namespace
