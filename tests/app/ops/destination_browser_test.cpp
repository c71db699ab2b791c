#include "ops/destination_browser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ops/copy_engine.h"
#include "support/test_program.h"
#include "tree/tree_builder.h"
#include "tree/tree_layout.h"
#include "ui/keyboard.h"

namespace gp {
namespace {

using testing::TreeSpec;

// The active slot holds `children` below C:\, laid out as the tree screen
// has it, with the tree cursor on the directory at (row, column).
class BrowserTest : public ::testing::Test {
 protected:
  void Tree(std::vector<TreeSpec> children, int row = 1, int column = 2) {
    TreeSlot& slot = h.p->tree.Slots[0];
    // The slot owns the nodes.
    slot.Root = testing::BuildNode(slot.Nodes, {"C:(ROOT)", std::move(children)}, "");
    slot.DriveLetter = 'C';
    LayoutGrid(slot.Root, slot.Grid, slot.RowCount);
    h.p->tree.View.Root = slot.Root;
    h.p->tree.View.RowCount = slot.RowCount;
    h.p->tree.Cursor = {row, column, 0};
    h.p->tree.CursorTarget = {CursorScreenColumn(column), row + 3};
  }
  static std::vector<TreeSpec> Numbered(int n, int archiveCount = 1) {
    std::vector<TreeSpec> dirs;
    for (int i = 1; i <= n; ++i) {
      std::string name = i < 10 ? "D0" : "D";
      dirs.push_back({name + std::to_string(i), {}, archiveCount});
    }
    return dirs;
  }
  DirNode* Node(int row, int column) { return h.p->tree.Slots[0].Grid.At(row, column); }

  bool Browse(std::initializer_list<ScriptItem> keys) {
    h.keys.Add(keys);
    const bool aborted = BrowseDestination(h.p->m, h.p->frame, h.p->tree, destination);
    EXPECT_EQ(h.keys.Remaining(), 0u);
    return aborted;
  }
  static std::string Trim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  test::TestProgram h;
  DirNode previous{"OLD", nullptr, nullptr, 0, "C:\\OLD\\"};
  CopyDestination destination{'C', "C:\\OLD\\", &previous};
};

TEST_F(BrowserTest, OpensOnTheSourceDirectoryWithTheShortTitleAndLegend) {
  Tree({{"DATA", {}, 1}, {"OTHER", {}, 0}});
  EXPECT_TRUE(Browse({Plain(key::Esc)}));

  EXPECT_EQ(Trim(h.Row(1)),
            std::string(29, ' ') + "F1=Access Directories with Archive Files Only (ON)");
  EXPECT_EQ(Trim(h.Row(2)), "    TO >> C:\\DATA\\");
  for (int row : {3, 23}) EXPECT_EQ(h.RowBytes(row), std::string(80, '\xC4')) << row;
  EXPECT_EQ(Trim(h.Row(4)), "  C:(ROOT) ┬ DATA");
  EXPECT_EQ(Trim(h.Row(5)), "           └ OTHER");
  EXPECT_EQ(Trim(h.Row(24)), std::string(18, ' ') + " Cursor: Arrow keys, PgUp/PgDn");
  EXPECT_EQ(Trim(h.Row(25)), std::string(18, ' ') + " RETURN to select directory      ESC to abort");
  // While it waited the cursor was shown in front of DATA; it is hidden after.
  EXPECT_TRUE(h.display.ShownCursorVisible());
  EXPECT_EQ(h.display.ShownCursorCol(), 13);
  EXPECT_EQ(h.display.ShownCursorRow(), 4);
  EXPECT_FALSE(h.con.CursorVisible());
  // ESC: the previous destination stays.
  EXPECT_EQ(destination.Directory, "C:\\OLD\\");
  EXPECT_EQ(destination.Node, &previous);
}

TEST_F(BrowserTest, ReturnOnTheSourceDoesNothingAndOnAnotherDirectoryChoosesIt) {
  Tree({{"DATA", {}, 1}, {"OTHER", {}, 1}});
  const TreeCursor cursor = h.p->tree.Cursor;
  const TreeView view = h.p->tree.View;
  EXPECT_FALSE(Browse({Plain(key::Return), Ext(key::Down), Plain(key::Return)}));
  EXPECT_EQ(destination.Directory, "C:\\OTHER\\");
  EXPECT_EQ(destination.Node, Node(2, 2));
  EXPECT_EQ(destination.DriveLetter, 'C');
  EXPECT_EQ(Trim(h.Row(2)), "    TO >> C:\\OTHER\\");
  // The tree screen's cursor and view are untouched.
  EXPECT_EQ(h.p->tree.Cursor.Row, cursor.Row);
  EXPECT_EQ(h.p->tree.Cursor.Column, cursor.Column);
  EXPECT_EQ(h.p->tree.Cursor.TopOffset, cursor.TopOffset);
  EXPECT_EQ(h.p->tree.View.ScreenRow, view.ScreenRow);
  EXPECT_EQ(h.p->tree.View.FirstVisible, view.FirstVisible);
}

TEST_F(BrowserTest, EscAfterMovingKeepsThePreviousDestination) {
  Tree({{"DATA", {}, 1}, {"OTHER", {}, 1}});
  EXPECT_TRUE(Browse({Ext(key::Down), Plain(key::Esc)}));
  EXPECT_EQ(destination.Directory, "C:\\OLD\\");
  EXPECT_EQ(destination.Node, &previous);
}

TEST_F(BrowserTest, ScrollsItsOwnWindowAndLeavesTheTreeScreensAlone) {
  Tree(Numbered(30));
  EXPECT_FALSE(Browse({Ext(key::End), Plain(key::Return)}));
  EXPECT_EQ(destination.Directory, "C:\\D30\\");
  EXPECT_EQ(Trim(h.Row(22)), "           └ D30");  // the last row at the bottom
  EXPECT_EQ(h.p->tree.Cursor.TopOffset, 0);
  EXPECT_EQ(h.p->tree.View.FirstVisible, 1);
  EXPECT_EQ(h.p->tree.View.LastVisible, 19);
  EXPECT_EQ(h.p->tree.Cursor.Row, 1);

  // Opened again it starts from the tree cursor, not from the last choice.
  EXPECT_FALSE(Browse({Ext(key::PgDn), Plain(key::Return)}));
  EXPECT_EQ(destination.Directory, "C:\\D19\\");  // 18 rows down
}

TEST_F(BrowserTest, MovesAmongArchiveDirectoriesAndF1TogglesTheSharedSwitch) {
  Tree({{"DATA", {}, 1}, {"EMPTY", {}, 0}, {"THIRD", {}, 2}});
  // With the switch on, Down skips EMPTY.
  EXPECT_FALSE(Browse({Ext(key::Down), Plain(key::Return)}));
  EXPECT_EQ(destination.Directory, "C:\\THIRD\\");

  // A typed ';' has F1's code but is not F1.
  EXPECT_FALSE(Browse({";", Ext(key::F1), Ext(key::Down), Plain(key::Return)}));
  EXPECT_FALSE(h.p->tree.ArchiveDirsOnly);  // stays off for the tree screen
  EXPECT_EQ(destination.Directory, "C:\\EMPTY\\");
  EXPECT_EQ(Trim(h.Row(1)),
            std::string(29, ' ') + "F1=Access Directories with Archive Files Only (OFF)");
}

// The destination is the whole path, however long; the TO line shows its
// end after the mark where it is cut.
TEST_F(BrowserTest, ALongDestinationPathIsKeptWholeAndShownByItsEnd) {
  Tree({{"DATA", {}, 1}, {"LONG", {}, 1}});
  DirNode* longDir = Node(2, 2);
  longDir->Path = "C:\\" + std::string(72, 'X') + "\\LAST\\";
  EXPECT_FALSE(Browse({Ext(key::Down), Plain(key::Return)}));
  EXPECT_EQ(destination.Directory, longDir->Path);
  // "    TO >> ", the mark, and the last 69 characters.
  EXPECT_EQ(h.Row(2).substr(10), "«" + longDir->Path.substr(longDir->Path.size() - 69));
}

}  // namespace
}  // namespace gp
