/*
 * Checks how LayoutGrid places a linked directory tree in a grid where a node's column is its
 * level and each leaf ends a row. The tests build trees by hand, lay them out and check the
 * occupied cells, the row count and the last used row of a level against values worked out
 * beforehand. Cells hold pointers into the tree, so the OwnedTree must outlive every read of a
 * cell's name.
 */
#include "tree/tree_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tree/tree_builder.h"

namespace gp {
namespace {

using testing::BuildChain;
using testing::BuildTree;
using testing::OwnedTree;

struct Layout {
  TreeGrid grid{};
  int rows = 0;
  ColumnLastRowTable lastRow{};
  bool fits = false;
};

// A refusal is stored in fits instead of asserted here, so a test can still inspect the grid of a
// tree that was too deep.
Layout Lay(DirNode* root) {
  Layout l;
  l.fits = LayoutGrid(root, l.grid, l.rows, l.lastRow);
  return l;
}

// The occupied cells as "row,column=Name" in grid order.
std::vector<std::string> Cells(const Layout& l) {
  std::vector<std::string> out;
  // Scans the whole grid instead of stopping at l.rows, so a cell left from an earlier layout
  // shows up in the comparison.
  for (int r = 1; r <= kGridRows; ++r) {
    for (int c = 1; c <= kGridColumns; ++c) {
      const GridCell& cell = l.grid[r - 1][c - 1];
      if (cell.Occupied) {
        out.push_back(std::to_string(r) + "," + std::to_string(c) + "=" + cell.Node->Name);
      }
    }
  }
  return out;
}

// Picks the level entries out of a table indexed by screen column: levels 1, 2 and 7 sit at 1, 12
// and 67. A level without directories reads 0.
std::vector<int> LevelLastRows(const Layout& l) {
  std::vector<int> out;
  for (int c = 1; c <= kGridColumns; ++c) out.push_back(l.lastRow[LevelScreenColumn(c)]);
  return out;
}

TEST(LayoutGrid, RootWithoutSubdirectoriesUsesOneRow) {
  OwnedTree tree = BuildTree({});
  Layout l = Lay(tree.get());
  ASSERT_TRUE(l.fits);
  EXPECT_EQ(l.rows, 1);
  EXPECT_EQ(Cells(l), (std::vector<std::string>{"1,1=C:(ROOT)"}));
  EXPECT_EQ(LevelLastRows(l), (std::vector<int>{1, 0, 0, 0, 0, 0, 0}));
}

TEST(LayoutGrid, FirstChildSharesTheRowLaterSiblingsStartNewRows) {
  OwnedTree tree = BuildTree({{"A", {{"A1"}, {"A2"}}}, {"B"}});
  Layout l = Lay(tree.get());
  ASSERT_TRUE(l.fits);
  EXPECT_EQ(l.rows, 3);
  EXPECT_EQ(Cells(l), (std::vector<std::string>{"1,1=C:(ROOT)", "1,2=A", "1,3=A1", "2,3=A2", "3,2=B"}));
  // B comes below the whole subtree of A, so level 2 ends on row 3 while level 3 already ended on
  // row 2 with A2.
  EXPECT_EQ(LevelLastRows(l), (std::vector<int>{1, 3, 2, 0, 0, 0, 0}));
}

TEST(LayoutGrid, OnlyTheLevelColumnsOfTheTableAreSet) {
  OwnedTree tree = testing::BuildExampleTree();
  Layout l = Lay(tree.get());
  for (int i = 0; i <= kGridRows; ++i) {
    bool levelColumn = i >= 1 && (i - 1) % 11 == 0 && i <= 67;
    if (!levelColumn) {
      EXPECT_EQ(l.lastRow[i], 0) << "index " << i;
    }
  }
  EXPECT_EQ(LevelLastRows(l), (std::vector<int>{1, 4, 4, 1, 0, 0, 0}));
}

// Rows equal leaves, and reading the cells row by row visits pre-order.
TEST(LayoutGrid, CellsReadRowByRowArePreOrderAndRowsAreLeaves) {
  OwnedTree tree = BuildTree({{"A", {{"A1", {{"X"}, {"Y", {{"Z"}}}}}, {"A2"}}},
                              {"B"},
                              {"C", {{"C1"}, {"C2", {{"C21"}, {"C22"}}}}}});
  Layout l = Lay(tree.get());
  ASSERT_TRUE(l.fits);
  std::vector<std::string> names;
  for (const std::string& cell : Cells(l)) names.push_back(cell.substr(cell.find('=') + 1));
  EXPECT_EQ(names, (std::vector<std::string>{"C:(ROOT)", "A", "A1", "X", "Y", "Z", "A2", "B", "C", "C1",
                                             "C2", "C21", "C22"}));
  EXPECT_EQ(l.rows, 7);  // X, Z, A2, B, C1, C21, C22
}

TEST(LayoutGrid, SevenLevelsFitEightDoNot) {
  // The root is a level too: six directories below it fill all seven columns, and a seventh has no
  // column left.
  OwnedTree seven = BuildChain(6);
  Layout l7 = Lay(seven.get());
  ASSERT_TRUE(l7.fits);
  EXPECT_EQ(l7.rows, 1);
  ASSERT_TRUE(l7.grid[0][6].Occupied);
  EXPECT_EQ(l7.grid[0][6].Node->Name, "D6");
  EXPECT_EQ(l7.lastRow[67], 1);

  OwnedTree eight = BuildChain(7);
  Layout l8 = Lay(eight.get());
  EXPECT_FALSE(l8.fits);
  // The grid holds the seven levels that fit and nothing else.
  EXPECT_EQ(Cells(l8).size(), 7u);
}

TEST(LayoutGrid, ALaterLayoutClearsTheEarlierOne) {
  OwnedTree big = testing::BuildExampleTree();
  OwnedTree small = BuildTree({{"ONLY"}});
  // One Layout serves both calls, so the four rows of the first tree would remain visible if the
  // second call did not reset them.
  Layout l;
  ASSERT_TRUE(LayoutGrid(big.get(), l.grid, l.rows, l.lastRow));
  ASSERT_TRUE(LayoutGrid(small.get(), l.grid, l.rows, l.lastRow));
  EXPECT_EQ(Cells(l), (std::vector<std::string>{"1,1=C:(ROOT)", "1,2=ONLY"}));
  EXPECT_EQ(LevelLastRows(l), (std::vector<int>{1, 1, 0, 0, 0, 0, 0}));
}

TEST(LayoutGrid, TwoHundredRowsFill) {
  std::vector<testing::TreeSpec> children;
  children.reserve(200);
  for (int i = 0; i < 200; ++i) children.push_back({testing::Numbered("D", 1000 + i)});
  OwnedTree tree = BuildTree(children);
  Layout l = Lay(tree.get());
  ASSERT_TRUE(l.fits);
  // The first child shares row 1 with the root, so 200 children need 200 rows, not 201.
  EXPECT_EQ(l.rows, 200);
  EXPECT_EQ(l.lastRow[12], 200);
}

}  // namespace
}  // namespace gp
