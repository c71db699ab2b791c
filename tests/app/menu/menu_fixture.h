#pragma once
// The menu's screens on a program over a temporary drive C, with its tree
// scanned and laid out as at start-up.
//
//   gp::test::MenuFixture f;
//   f.t.drive.WriteFile("SRC/A.TXT", "x");
//   f.Scan();
//   f.t.keys.Add({"2", "y", gp::Plain(gp::key::Esc)});
//   gp::MainMenu(f.m(), f.frame(), f.tree(), f.Root());
//   EXPECT_TRUE(f.CursorShownAt(1) == false);

#include <cstddef>
#include <map>
#include <string>
#include <utility>

#include "app/program.h"
#include "support/test_program.h"
#include "tree/tree_layout.h"
#include "tree/tree_scan.h"
#include "tree/tree_types.h"

namespace gp::test {

// The rows every screen over the menu shares.
inline std::string MenuRule() {
  std::string rule;
  for (int i = 0; i < 80; ++i) rule += "─";
  return rule;
}
inline const std::string kMenuTitleBar =
    std::string(27, ' ') + "M  A  I  N     M  E  N  U" + std::string(28, ' ');
inline const std::string kEscLegend = std::string(35, ' ') + "ESC to exit" + std::string(34, ' ');

struct MenuFixture {
  TestProgram t;

  // A new start on the drive as it is now (with the drives of table, where
  // given), and its tree.
  void Scan() { ScanOn(t.Start()); }
  void Scan(DriveTable table) { ScanOn(t.Start(std::move(table))); }
  DirNode& Root() { return *t.p->tree.Slots[0].Root; }
  Machine& m() { return t.p->m; }
  FrameState& frame() { return t.p->frame; }
  TreeState& tree() { return t.p->tree; }
  Settings& settings() { return t.p->frame.settings; }

  // Whether the hardware cursor was shown when the n-th key (from 0) was
  // read; to be asked for before the screen runs.
  void WatchCursorAt(std::size_t n) {
    t.BeforeRead(n, [this, n] { cursorAt_[n] = t.con.CursorVisible(); });
  }
  bool CursorShownAt(std::size_t n) const { return cursorAt_.at(n); }

 private:
  static void ScanOn(Program& p) {
    p.tree.ShowScanProgress = false;
    ScanTree(p.m, p.frame, p.tree, p.tree.Slots[0], 'C');
    LayoutTree(p.m, p.frame, p.tree, p.tree.Slots[0].Root);
    p.tree.View.Root = p.tree.Slots[0].Root;
  }

  std::map<std::size_t, bool> cursorAt_;
};

}  // namespace gp::test
