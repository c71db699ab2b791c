#include "ops/other_drive_destination.h"

#include <gtest/gtest.h>

#include "app/program.h"
#include "support/test_program.h"

namespace gp {
namespace {

TEST(OtherDriveDestination, SavedCursorOfTheOtherSlotOrTheRoot) {
  test::TestProgram h;
  auto* root = new DirNode{"A:(ROOT)", nullptr, nullptr, 0, "A:\\"};
  auto* sub = new DirNode{"BACKUP", nullptr, nullptr, 0, "A:\\BACKUP\\"};
  root->FirstChild = sub;
  TreeSlot& b = h.p->tree.Slots[1];  // SlotSelector 1: slot A is active, B the other
  b.Root = root;
  b.DriveLetter = 'A';
  b.Grid[0][0] = {true, root};
  b.Grid[0][1] = {true, sub};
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
