#include "ops/other_drive_destination.h"

#include <gtest/gtest.h>

#include "app/program.h"
#include "support/test_program.h"
#include "tree/tree_layout.h"

namespace gp {
namespace {

TEST(OtherDriveDestination, SavedCursorOfTheOtherSlotOrTheRoot) {
  test::TestProgram h;
  TreeSlot& b = h.p->tree.Slots[1];  // SlotSelector 1: slot A is active, B the other
  DirNode* root = b.Nodes.NewNode();
  *root = DirNode{"A:(ROOT)", nullptr, nullptr, 0, "A:\\"};
  DirNode* sub = b.Nodes.NewNode();
  *sub = DirNode{"BACKUP", nullptr, nullptr, 0, "A:\\BACKUP\\"};
  root->FirstChild = sub;
  b.Root = root;
  b.DriveLetter = 'A';
  LayoutGrid(root, b.Grid, b.RowCount);
  b.Saved.Cursor = {1, 2, 0};

  CopyDestination t = OtherDriveDestination(h.p->tree, 'A');
  EXPECT_EQ(t.DriveLetter, 'A');
  EXPECT_EQ(t.Directory, "A:\\BACKUP\\");
  EXPECT_EQ(t.Node, sub);

  t = OtherDriveDestination(h.p->tree, 'B');
  EXPECT_EQ(t.DriveLetter, 'B');
  EXPECT_EQ(t.Directory, "B:\\");
  EXPECT_EQ(t.Node, nullptr);

  // Once slot B is the active one, slot A (drive C, nothing loaded) is the other.
  h.p->tree.SlotSelector = 2;
  t = OtherDriveDestination(h.p->tree, 'A');
  EXPECT_EQ(t.Directory, "A:\\");
  EXPECT_EQ(t.Node, nullptr);
}

}  // namespace
}  // namespace gp
