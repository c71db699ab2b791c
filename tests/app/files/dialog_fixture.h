#pragma once
// The directory screen over a real drive C, for the tests of its dialogs and
// of the commands built on them. Open() scans C, as start-up does, with the
// tree cursor on C:\DATA (the start directory); OpenAt() puts the cursor on
// a hand-built node of any path instead. Run() then drives the directory
// screen, with the commands the program hands it, over scripted keys.
//
//   test::DialogRig r;
//   r.File("DATA/A.TXT");
//   r.Open();
//   r.Run({Ext(key::F5), Plain(key::Esc), Plain(key::Esc)});
//   EXPECT_EQ(r.Name(5), "A       .TXT");

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "app/screen_loop.h"
#include "dos/file_service.h"
#include "dos/quiet_calls.h"
#include "files/dir_fixture.h"
#include "files/directory_screen.h"
#include "host/host_file_service.h"
#include "support/test_program.h"
#include "term/headless_display.h"
#include "term/screen.h"
#include "term/scripted_keys.h"
#include "tree/cursor_path.h"
#include "tree/tree_layout.h"
#include "tree/tree_scan.h"
#include "tree/tree_screen.h"
#include "ui/colors.h"
#include "ui/keyboard.h"

namespace gp::test {

inline std::uint8_t RoleByte(ColorRole role) { return *RoleAttribute(role, true); }

// One run of text on the screen and the role it is drawn in.
struct Drawn {
  int column;
  int row;
  std::string text;  // UTF-8
  ColorRole role;
};

// The top and bottom lines of the input box of the left panel from row
// `top`, and the rest of `runs`.
inline std::vector<Drawn> InInputBox(int top, std::vector<Drawn> runs) {
  runs.push_back({1, top, "╔═════════════════════════════╗", ColorRole::Normal});
  runs.push_back({1, top + 3, "╚═════════════════════════════╝", ColorRole::Normal});
  return runs;
}

class DialogRig {
 public:
  DialogRig() { t.drive.MakeDir("DATA"); }

  bool Usable() const { return t.drive.SupportsXattrs(); }

  // A file of C dated a minute earlier than the one made before it, so the
  // list shows them in the order made; with `dosattrib`, its user.DOSATTRIB.
  void File(std::string_view rel, std::string_view dosattrib = {},
            std::string_view content = "text\r\n") {
    t.drive.WriteFile(rel, content);
    if (!dosattrib.empty()) t.drive.SetXattr(rel, "user.DOSATTRIB", dosattrib);
    t.drive.SetMtime(rel, Utc(2001, 2, 3, 4, 5) - 60 * made_++);
  }

  // A fresh start in C:\DATA (or another directory of C), its tree scanned
  // and laid out, the tree screen entered: the cursor is on that directory,
  // as when RETURN opens it.
  Program& Open(std::string_view startDir = "DATA") {
    Program& p = t.Start(startDir);
    p.tree.ShowScanProgress = false;
    p.tree.Slots[0].DriveLetter = 'C';
    ScanTree(p.m, p.frame, p.tree, p.tree.Slots[0], 'C');
    LayoutTree(p.m, p.frame, p.tree, p.tree.Slots[0].Root);
    EnterTreeScreen(p.m, p.frame, p.tree, p.tree.Slots[0].Root);
    return p;
  }

  // A fresh start with a tree of the root and one directory of DOS path
  // `path` (ending in a backslash) under the cursor, whatever the disk holds.
  Program& OpenAt(const std::string& path) {
    Program& p = t.Start();
    OneDirectoryUnderCursor(p, "DIR", 0, path);
    return p;
  }

  // The directory screen over `keys`, which must leave it.
  DirectoryChoice Run(std::initializer_list<ScriptItem> keys) {
    t.keys.Add(keys);
    const DirectoryChoice choice =
        DirectoryScreen(t.P().m, t.P().frame, t.P().tree, t.P().dir, DirectoryBatchCommands());
    EXPECT_EQ(t.keys.Remaining(), 0u) << "keys left unread";
    return choice;
  }

  DirNode& Listed() { return *NodeUnderCursor(t.P().tree); }

  // What a fresh scan of drive C counts in directory `dosPath`: its entries
  // with the archive bit, subdirectories included.
  int ScannedCount(std::string_view dosPath) {
    HostFileService fs(t.drive.Table());
    int count = 0;
    std::string pattern(dosPath);
    pattern += "*.*";
    quiet::ForEachEntry(fs, pattern, attr::AllEntries, [&](const DirEntry& e) {
      if (e.name != "." && e.name != ".." && (e.attr & attr::Archive)) ++count;
    });
    return count;
  }

  // Attributes as the program reads them; -1 for no such entry.
  int Attr(std::string_view dosPath) {
    std::uint8_t value = 0;
    const bool ok = quiet::GetAttributes(*t.fs, dosPath, value);
    return ok ? value : -1;
  }

  // The list row's name cell (columns 35-46) and whether it has the bar.
  std::string Name(int row) const { return t.Text(35, 46, row); }
  bool Bar(int row) const { return t.AllAttr(34, 46, row, RoleByte(ColorRole::Highlight)); }
  bool Tagged(int row) const { return t.Char(34, row) == 0x10; }

  // Where `runs` are not on the screen as drawn: one line per difference.
  std::string Mismatches(const std::vector<Drawn>& runs) const {
    std::string out;
    for (const Drawn& d : runs) {
      const int last = d.column + Columns(d.text) - 1;
      const std::string got = t.Text(d.column, last, d.row);
      if (got != d.text) out += Where(d) + " reads '" + got + "'\n";
      if (!t.AllAttr(d.column, last, d.row, RoleByte(d.role))) out += Where(d) + " not in its role\n";
    }
    return out;
  }

  // A panel as it stood just before a read of a key: where the expected runs
  // differ from it (Mismatches), and the hardware cursor.
  struct PanelSeen {
    std::string mismatches = "not seen";
    bool cursorShown = false;
    ScreenPos cursor;
  };
  // Takes `seen` just before the n-th read (as TestProgram::BeforeRead
  // counts); `also` runs with it.
  void SeePanelAt(std::size_t n, std::vector<Drawn> runs, PanelSeen& seen,
                  std::function<void()> also = {}) {
    t.BeforeRead(n, [this, runs = std::move(runs), &seen, also = std::move(also)] {
      seen.mismatches = Mismatches(runs);
      seen.cursorShown = t.con.CursorVisible();
      seen.cursor = {t.con.WhereX(), t.con.WhereY()};
      if (also) also();
    });
  }

  // The rows 14 to 20 of the left panel (columns 1-32) are blank.
  bool LeftPanelClear() const {
    for (int row = 14; row <= 20; ++row)
      if (t.Text(1, 32, row) != std::string(32, ' ')) return false;
    return true;
  }

  TestProgram t;

 private:
  static int Columns(const std::string& utf8) {
    int n = 0;
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
  }
  static std::string Where(const Drawn& d) {
    std::string where = "(";
    where += std::to_string(d.column);
    where += ',';
    where += std::to_string(d.row);
    where += ") '";
    where += d.text;
    where += '\'';
    return where;
  }
  int made_ = 0;
};

// The tests of one dialog, each over a drive of its own; skipped where the
// drive has no user extended attributes.
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!r.Usable()) GTEST_SKIP() << "no user extended attributes here";
  }

  DialogRig r;
};

}  // namespace gp::test
