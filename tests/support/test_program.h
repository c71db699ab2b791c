#pragma once
// A program over temporary drives, for screen and operation tests: drive C
// (and any others a test adds) as temporary host directories with real
// extended attributes, a headless display, the cell screen, scripted keys,
// the host file service and the program with its parts.
//
//   gp::test::TestProgram t;                 // started at the root of C
//   t.drive.MakeDir("SRC/LIB");
//   t.Start("SRC");                          // a new start, in C:\SRC
//   t.keys.Add({"abc", gp::Ext(gp::key::Up)});
//   TreeScreen(t.p->m, t.p->frame, t.p->tree);
//   EXPECT_EQ(t.Row(1), "...");              // readable UTF-8
//   EXPECT_EQ(t.Seen(0, 4), "...");          // row 4 when the first key was read
//
// Rows read from the screen buffer itself; what the display was last shown
// (at the last flush) is in t.display.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "dos/cp437.h"
#include "host/drive_table.h"
#include "host/host_file_service.h"
#include "support/temp_drive.h"
#include "term/headless_display.h"
#include "term/screen.h"
#include "term/scripted_keys.h"
#include "ui/colors.h"
#include "ui/primitives.h"

namespace gp::test {

// A code page 437 byte string as UTF-8, through the program's own table.
inline std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  for (char b : bytes) AppendCp437AsUtf8(out, static_cast<std::uint8_t>(b));
  return out;
}

// The active tree of p made the root of C with one directory, `name` of DOS
// path `path` (ending in a backslash), under the cursor, whatever the disk
// holds: the directory screen then lists that directory.
inline DirNode* OneDirectoryUnderCursor(Program& p, const std::string& name, int archiveCount,
                                        const std::string& path) {
  TreeSlot& slot = p.tree.Slots[0];
  slot.Nodes.Clear();
  DirNode* root = slot.Nodes.NewNode();
  *root = DirNode{"C:(ROOT)", nullptr, nullptr, 0, "C:\\"};
  DirNode* dir = slot.Nodes.NewNode();
  *dir = DirNode{name, nullptr, nullptr, archiveCount, path};
  root->FirstChild = dir;
  slot.Root = root;
  slot.DriveLetter = 'C';
  slot.Grid.Clear();
  slot.Grid.StartRow(1);
  slot.Grid.Add(root);
  slot.Grid.Add(dir);
  dir->Parent = root;
  slot.RowCount = 1;
  p.tree.Cursor = {1, 2, 0};
  p.frame.CurrentPath = "C:\\";
  return dir;
}

class TestProgram {
 public:
  // startMode: the display's mode at start (video::Color80 or video::Mono).
  explicit TestProgram(int startMode = video::Color80) : display(startMode), con(display) { Start(); }
  ~TestProgram() { p.reset(); }  // before the keys it reads
  TestProgram(const TestProgram&) = delete;
  TestProgram& operator=(const TestProgram&) = delete;

  // A fresh file service and program, as after a new start: in startDir of
  // C (host names below its root separated by '/'), with `others` as
  // further drives. Needed after the drives were filled when the start
  // directory matters, and after the host below a drive changed (a mount).
  // The screen, the keys and what was recorded stay.
  Program& Start(std::string_view startDir = {}, std::initializer_list<const TempDrive*> others = {}) {
    DriveTable table = drive.Table(startDir);
    for (const TempDrive* other : others) other->AddTo(table);
    return Start(std::move(table));
  }
  Program& Start(DriveTable table) {
    p.reset();
    fs = std::make_unique<HostFileService>(std::move(table));
    p = std::make_unique<Program>(*fs, con, recorder_);
    return *p;
  }
  Program& P() { return *p; }
  Pen pen() { return PenOf(p->m, p->frame); }

  // Row `row` as 80 code page 437 bytes.
  std::string RowBytes(int row) const { return con.RowText(row); }
  // Row `row` as UTF-8 (box lines as ═ ║ ─ ...), all 80 cells.
  std::string Row(int row) const { return Cp437ToUtf8(con.RowText(row)); }
  // Columns first..last of a row as UTF-8.
  std::string Text(int first, int last, int row) const {
    return Cp437ToUtf8(con.RowText(row).substr(static_cast<std::size_t>(first - 1),
                                               static_cast<std::size_t>(last - first + 1)));
  }
  // A row as the display was last shown it, as UTF-8.
  std::string ShownRow(int row) const {
    std::string bytes;
    for (int col = 1; col <= Screen::kCols; ++col)
      bytes += static_cast<char>(display.Shown(col, row).ch);
    return Cp437ToUtf8(bytes);
  }
  std::uint8_t Attr(int col, int row) const { return con.At(col, row).attr; }
  std::uint8_t Char(int col, int row) const { return con.At(col, row).ch; }
  // True when every cell of columns first..last of the row has attribute a.
  bool AllAttr(int first, int last, int row, std::uint8_t a) const {
    for (int col = first; col <= last; ++col)
      if (Attr(col, row) != a) return false;
    return true;
  }

  // The screen as it was at each read of a key, so a test sees what a
  // message showed before the program went on. n counts the reads from 0.
  std::size_t Reads() const { return seen_.size(); }
  // Rows 1..25 at the n-th read as code page 437 bytes, indexed by row.
  const std::vector<std::string>& SeenRows(std::size_t n) const { return seen_.at(n).rows; }
  const std::string& SeenBytes(std::size_t n, int row) const {
    return SeenRows(n).at(static_cast<std::size_t>(row));
  }
  // The same as UTF-8, or columns first..last of it.
  std::string Seen(std::size_t n, int row) const { return Cp437ToUtf8(SeenBytes(n, row)); }
  std::string Seen(std::size_t n, int first, int last, int row) const {
    return Cp437ToUtf8(SeenBytes(n, row).substr(static_cast<std::size_t>(first - 1),
                                                static_cast<std::size_t>(last - first + 1)));
  }
  // Where the hardware cursor was at the n-th read.
  ScreenPos SeenCursor(std::size_t n) const { return seen_.at(n).cursor; }
  void ForgetSeen() { seen_.clear(); }
  // Runs `change` just before the n-th read (counted as Reads counts them):
  // a change made behind the program's back while a screen waits.
  void BeforeRead(std::size_t n, std::function<void()> change) { changes_[n] = std::move(change); }

  // Marks a host file or directory of C as having exactly these DOS
  // attributes, as another DOS-attribute-aware program would have stored them.
  void SetDosAttributes(std::string_view rel, unsigned attributes) const {
    char text[16];
    int n = std::snprintf(text, sizeof text, "0x%x", attributes);
    drive.SetXattr(rel, "user.DOSATTRIB", std::string_view(text, static_cast<std::size_t>(n) + 1));
  }

  TempDrive drive{'C'};
  HeadlessDisplay display;
  Screen con;
  ScriptedKeys keys;
  std::unique_ptr<HostFileService> fs;
  std::unique_ptr<Program> p;

 private:
  struct SeenScreen {
    std::vector<std::string> rows;
    ScreenPos cursor;
  };
  // The program's keys: the script, with the screen kept at every read.
  class Recorder : public KeySource {
   public:
    explicit Recorder(TestProgram& t) : t_(t) {}
    PcKey ReadKey() override {
      const std::size_t n = t_.seen_.size();
      if (auto change = t_.changes_.find(n); change != t_.changes_.end()) change->second();
      SeenScreen seen;
      seen.rows.emplace_back();  // no row 0
      for (int row = 1; row <= Screen::kRows; ++row) seen.rows.push_back(t_.con.RowText(row));
      seen.cursor = ScreenPos{t_.con.WhereX(), t_.con.WhereY()};
      t_.seen_.push_back(std::move(seen));
      return t_.keys.ReadKey();
    }
    bool KeyWaiting() override { return t_.keys.KeyWaiting(); }

   private:
    TestProgram& t_;
  };

  std::vector<SeenScreen> seen_;
  std::map<std::size_t, std::function<void()>> changes_;
  Recorder recorder_{*this};
};

}  // namespace gp::test
