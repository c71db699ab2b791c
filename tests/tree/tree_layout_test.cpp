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
  TreeGrid grid;
  int rows = 0;
};

Layout Lay(DirNode* root) {
  Layout l;
  LayoutGrid(root, l.grid, l.rows);
  return l;
}

// The occupied cells as "row,column=Name", read row by row, and each found
// again by At and by its pre-order position.
std::vector<std::string> Cells(const Layout& l) {
  std::vector<std::string> out;
  for (int r = 1; r <= l.grid.Rows(); ++r) {
    for (int c = l.grid.FirstColumn(r); c <= l.grid.LastColumn(r); ++c) {
      const DirNode* node = l.grid.At(r, c);
      const int i = static_cast<int>(out.size());
      EXPECT_EQ(l.grid.Node(i), node);
      EXPECT_EQ(l.grid.RowOf(i), r);
      EXPECT_EQ(l.grid.ColumnOf(i), c);
      out.push_back(std::to_string(r) + "," + std::to_string(c) + "=" + node->Name);
    }
  }
  EXPECT_EQ(static_cast<int>(out.size()), l.grid.Cells());
  return out;
}

TEST(LayoutGrid, RootWithoutSubdirectoriesUsesOneRow) {
  OwnedTree tree = BuildTree({});
  Layout l = Lay(tree.get());
  EXPECT_EQ(l.rows, 1);
  EXPECT_EQ(Cells(l), (std::vector<std::string>{"1,1=C:(ROOT)"}));
  EXPECT_EQ(l.grid.At(1, 2), nullptr);
  EXPECT_EQ(l.grid.At(2, 1), nullptr);
}

TEST(LayoutGrid, FirstChildSharesTheRowLaterSiblingsStartNewRows) {
  OwnedTree tree = BuildTree({{"A", {{"A1"}, {"A2"}}}, {"B"}});
  Layout l = Lay(tree.get());
  EXPECT_EQ(l.rows, 3);
  EXPECT_EQ(Cells(l), (std::vector<std::string>{"1,1=C:(ROOT)", "1,2=A", "1,3=A1", "2,3=A2", "3,2=B"}));
  // Empty cells left of a row's first directory and right of its last.
  EXPECT_EQ(l.grid.At(2, 2), nullptr);
  EXPECT_EQ(l.grid.At(3, 3), nullptr);
}

// Rows equal leaves, reading the cells row by row visits pre-order, and
// every node knows its parent.
TEST(LayoutGrid, CellsReadRowByRowArePreOrderAndRowsAreLeaves) {
  OwnedTree tree = BuildTree({{"A", {{"A1", {{"X"}, {"Y", {{"Z"}}}}}, {"A2"}}},
                              {"B"},
                              {"C", {{"C1"}, {"C2", {{"C21"}, {"C22"}}}}}});
  for (DirNode* n = tree->FirstChild; n != nullptr; n = n->NextSibling) n->Parent = nullptr;
  Layout l = Lay(tree.get());
  std::vector<std::string> names;
  for (const std::string& cell : Cells(l)) names.push_back(cell.substr(cell.find('=') + 1));
  EXPECT_EQ(names, (std::vector<std::string>{"C:(ROOT)", "A", "A1", "X", "Y", "Z", "A2", "B", "C", "C1",
                                             "C2", "C21", "C22"}));
  EXPECT_EQ(l.rows, 7);  // X, Z, A2, B, C1, C21, C22
  for (int i = 1; i < l.grid.Cells(); ++i) {
    const DirNode* node = l.grid.Node(i);
    ASSERT_NE(node->Parent, nullptr) << node->Name;
    EXPECT_EQ(l.grid.ColumnOf(i), [&] {
      int level = 1;
      for (const DirNode* up = node->Parent; up != nullptr; up = up->Parent) ++level;
      return level;
    }()) << node->Name;
  }
  EXPECT_EQ(tree->Parent, nullptr);
}

// No level limit: a chain far deeper than the window is one row, laid out
// without recursion.
TEST(LayoutGrid, AnyDepthIsOneRowPerLeaf) {
  for (int depth : {6, 7, 13, 100000}) {
    SCOPED_TRACE(depth);
    OwnedTree chain = BuildChain(depth);
    Layout l = Lay(chain.get());
    EXPECT_EQ(l.rows, 1);
    EXPECT_EQ(l.grid.LastColumn(1), depth + 1);
    EXPECT_EQ(l.grid.At(1, depth + 1)->Name, testing::Numbered("D", depth));
  }
}

TEST(LayoutGrid, ALaterLayoutClearsTheEarlierOne) {
  OwnedTree big = testing::BuildExampleTree();
  OwnedTree small = BuildTree({{"ONLY"}});
  Layout l;
  LayoutGrid(big.get(), l.grid, l.rows);
  LayoutGrid(small.get(), l.grid, l.rows);
  EXPECT_EQ(Cells(l), (std::vector<std::string>{"1,1=C:(ROOT)", "1,2=ONLY"}));
  EXPECT_EQ(l.rows, 1);
}

TEST(LayoutGrid, AnyNumberOfRows) {
  std::vector<testing::TreeSpec> children;
  children.reserve(250);
  for (int i = 0; i < 250; ++i) children.push_back({testing::Numbered("D", 1000 + i)});
  OwnedTree tree = BuildTree(children);
  Layout l = Lay(tree.get());
  EXPECT_EQ(l.rows, 250);
  EXPECT_EQ(l.grid.At(250, 2)->Name, "D1249");
  EXPECT_EQ(Cells(l).size(), 251u);
}

// The positions before and after a cell, occupied or not, in reading order.
TEST(TreeGrid, PositionsAroundAnyCell) {
  OwnedTree tree = testing::BuildExampleTree();  // rows: R A A1 A1X | A2 | B | C C1
  Layout l = Lay(tree.get());
  struct Case {
    int row, column, after, before;
  };
  const Case cases[] = {
      {1, 1, 1, -1}, {1, 4, 4, 2}, {1, 7, 4, 3},  // past the row's end
      {2, 1, 4, 3},  {2, 3, 5, 3},                // before the row's first cell
      {4, 3, 8, 6},  {5, 1, 8, 7}, {0, 1, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
    EXPECT_EQ(l.grid.IndexAfter(c.row, c.column), c.after);
    EXPECT_EQ(l.grid.IndexBefore(c.row, c.column), c.before);
  }
  EXPECT_EQ(l.grid.EndOfRow(1), 4);
  EXPECT_EQ(l.grid.EndOfRow(4), 8);
}

TEST(ShiftFor, TheCursorLevelStaysInTheWindow) {
  struct Case {
    int column, shift, expected;
  };
  const Case cases[] = {
      {1, 0, 0},  {7, 0, 0},  {8, 0, 1},  // one level deeper shifts by one
      {13, 0, 6}, {13, 6, 6}, {7, 6, 0},  // back out of the window: cursor last again, or none
      {9, 6, 6},  {6, 6, 0},  {20, 3, 13},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShiftFor(c.column, c.shift), c.expected) << c.column << " from " << c.shift;
  }
}

}  // namespace
}  // namespace gp
