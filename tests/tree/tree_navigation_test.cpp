/*
 * Checks stepping through a laid-out directory tree in reading order, forwards and backwards, with
 * and without the archive filter. Each test builds a tree, lays it out in a Grid and then moves a
 * row and column pair, which the navigation calls update in place. A walk repeats the step until
 * it returns false, so its list leaves out the starting cell.
 */
#include "tree/tree_navigation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tree/tree_builder.h"
#include "tree/tree_layout.h"

namespace gp {
namespace {

using testing::BuildTree;
using testing::OwnedTree;

struct Grid {
  explicit Grid(DirNode* root) { LayoutGrid(root, grid, rows); }
  // Call it only for an occupied cell: At gives a null pointer for an empty one, and it is
  // dereferenced unchecked.
  std::string Name(int r, int c) const { return grid.At(r, c)->Name; }
  TreeGrid grid;
  int rows = 0;
};

// The position is passed by value, so a walk does not disturb the caller's. By default it starts
// on the root at 1,1, which is why the root is missing from the forward lists.
std::vector<std::string> WalkForward(const Grid& g, bool archiveOnly, int row = 1, int col = 1) {
  std::vector<std::string> seen;
  while (NextDirectory(g.grid, row, col, g.rows, archiveOnly)) seen.push_back(g.Name(row, col));
  return seen;
}

std::vector<std::string> WalkBack(const Grid& g, int row, int col, bool archiveOnly) {
  std::vector<std::string> seen;
  while (PreviousDirectory(g.grid, row, col, archiveOnly)) seen.push_back(g.Name(row, col));
  return seen;
}

TEST(Navigation, NextVisitsPreOrderAndPreviousReversesIt) {
  OwnedTree tree = testing::BuildExampleTree();
  Grid g(tree.get());
  EXPECT_EQ(WalkForward(g, false), (std::vector<std::string>{"A", "A1", "A1X", "A2", "B", "C", "C1"}));
  // C1 is on row 4, column 3.
  EXPECT_EQ(WalkBack(g, 4, 3, false),
            (std::vector<std::string>{"C", "B", "A2", "A1X", "A1", "A", "C:(ROOT)"}));
}

TEST(Navigation, EndsOfTheTreeDoNotMove) {
  OwnedTree tree = testing::BuildExampleTree();
  Grid g(tree.get());
  // This is C1, the last cell in reading order. A failed step must leave both numbers as they
  // were.
  int row = 4, col = 3;
  EXPECT_FALSE(NextDirectory(g.grid, row, col, g.rows, false));
  EXPECT_EQ(row, 4);
  EXPECT_EQ(col, 3);
  row = 1, col = 1;
  EXPECT_FALSE(PreviousDirectory(g.grid, row, col, false));
  EXPECT_EQ(row, 1);
  EXPECT_EQ(col, 1);
}

TEST(Navigation, DownFromTheEndOfARowGoesLeftOnTheNextRow) {
  OwnedTree tree = testing::BuildExampleTree();
  Grid g(tree.get());
  int row = 1, col = 4;  // A1X
  ASSERT_TRUE(NextDirectory(g.grid, row, col, g.rows, false));
  EXPECT_EQ(row, 2);
  EXPECT_EQ(col, 3);  // A2
  ASSERT_TRUE(NextDirectory(g.grid, row, col, g.rows, false));
  EXPECT_EQ(row, 3);
  EXPECT_EQ(col, 2);  // B
}

// The filter looks at a directory's own count only: A and A1 have none and are passed over,
// although A1X below them has 2.
TEST(Navigation, ArchiveOnlySkipsDirectoriesWithoutArchiveFiles) {
  OwnedTree tree =
      BuildTree({{"A", {{"A1", {{"A1X", {}, 2}}}, {"A2"}}}, {"B", {}, 1}, {"C", {{"C1"}}}}, 5);
  Grid g(tree.get());
  EXPECT_EQ(WalkForward(g, true), (std::vector<std::string>{"A1X", "B"}));
  // The root counts by its own archive files like any other directory.
  EXPECT_EQ(WalkBack(g, 4, 3, true), (std::vector<std::string>{"B", "A1X", "C:(ROOT)"}));
}

TEST(Navigation, ArchiveOnlyWithNothingChangedNeverMoves) {
  OwnedTree tree = testing::BuildExampleTree();
  Grid g(tree.get());
  EXPECT_TRUE(WalkForward(g, true).empty());
  EXPECT_TRUE(WalkBack(g, 4, 3, true).empty());
}

TEST(Navigation, RowCountBoundsTheForwardSearch) {
  OwnedTree tree = testing::BuildExampleTree();
  Grid g(tree.get());
  // A2 ends row 2 and the next directory, B, is on row 3, so a limit of 2 stops the search
  // although the grid itself has four rows.
  int row = 2, col = 3;
  // A tree screen whose row count says 2 rows never looks at B or C.
  EXPECT_FALSE(NextDirectory(g.grid, row, col, 2, false));
}

}  // namespace
}  // namespace gp
