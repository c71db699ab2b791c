#pragma once
// Real drives for the batch tests: C: holds C:\DATA, the directory of the
// list, with C:\OTHER beside it; A:, B: and D: are empty destinations. The
// program over them has a headless screen, the tree of C: in slot A with the
// tree cursor on DATA, and scripted keys typed at a pace (keys.Wait, keys.Add).

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "dos/dos_types.h"
#include "files/dir_fixture.h"
#include "files/file_list.h"
#include "files/file_list_load.h"
#include "host/host_file_service.h"
#include "ops/copy_engine.h"
#include "support/file_queries.h"
#include "support/temp_drive.h"
#include "support/test_program.h"
#include "term/headless_display.h"
#include "term/screen.h"
#include "term/scripted_keys.h"
#include "tree/tree_builder.h"
#include "tree/tree_layout.h"
#include "ui/keyboard.h"

namespace gp::test {

// F01.TXT, F02.TXT ...
inline std::string Numbered(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "F%02d.TXT", i);
  return name;
}

class BatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!c.SupportsXattrs()) GTEST_SKIP() << "no user extended attributes here";
    c.MakeDir("DATA");
    c.MakeDir("OTHER");
    StartWith(2);
  }

  // A new start over the drives, with `floppies` floppy drives: the tree of
  // C: in slot A, the tree cursor on DATA.
  void StartWith(int floppies) {
    DriveTable table = c.Table();
    a.AddTo(table);
    b.AddTo(table);
    d.AddTo(table);
    table.FloppyCount = floppies;
    t.Start(std::move(table));

    // The Program releases the slot's tree.
    TreeSlot& slot = p->tree.Slots[0];
    slot.Root = testing::BuildNode(slot.Nodes, {"C:(ROOT)", {{"DATA"}, {"OTHER"}}}, "");
    slot.DriveLetter = 'C';
    LayoutGrid(slot.Root, slot.Grid, slot.RowCount);
    p->tree.View.Root = slot.Root;
    p->tree.View.RowCount = slot.RowCount;
    p->tree.Cursor = {1, 2, 0};
    p->tree.View.ScreenColumn = CursorScreenColumn(2);
    p->tree.CursorTarget = {CursorScreenColumn(2), 4};
    p->frame.CurrentDrive = 'C';
    p->frame.CurrentPath = "C:\\DATA\\";
  }

  DirNode& Data() { return *p->tree.Slots[0].Root->FirstChild; }
  DirNode& Other() { return *p->tree.Slots[0].Root->FirstChild->NextSibling; }

  // n archive files F01.TXT ... in C:\DATA, newest first, a minute apart,
  // file i of i * 100 bytes; the DATA count follows.
  void Files(int n) {
    for (int i = 1; i <= n; ++i) {
      const std::string rel = "DATA/" + Numbered(i);
      c.WriteFile(rel, std::string(static_cast<std::size_t>(i) * 100, static_cast<char>('a' + i % 26)));
      c.SetMtime(rel, Utc(1999, 1, 2, 3, 0) - 60 * i);
    }
    Data().ArchiveCount += n;
  }
  // The list as the directory screen loads it (every file), cursor at home.
  void Load() {
    FreeFileList(list);
    ResetTotals(list);
    ASSERT_TRUE(LoadFileList(p->m, p->frame, p->dir, list, "C:\\DATA\\", false));
    HomeCursor(list);
  }
  void TagAll() {
    for (FileEntry* e = list.Head; e != nullptr; e = e->Next) SetTag(list, *e, true);
  }
  FileEntry* Entry(std::string_view name) {
    for (FileEntry* e = list.Head; e != nullptr; e = e->Next)
      if (e->Name == name) return e;
    return nullptr;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const FileEntry* e = list.Head; e != nullptr; e = e->Next) names.push_back(e->Name.Str());
    return names;
  }

  int Attr(std::string_view dosPath) { return test::AttributesOf(*fs, dosPath); }
  void SetAttr(std::string_view dosPath, std::uint8_t value) {
    ASSERT_TRUE(fs->SetAttributes(dosPath, value)) << dosPath;
  }

  std::string Row(int row) const { return t.Row(row); }
  // A row as the display was last shown it.
  std::string ShownRow(int row) const { return t.ShownRow(row); }
  static std::string Trim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  TestProgram t;
  TempDrive& c = t.drive;
  TempDrive a{'A'};
  TempDrive b{'B'};
  TempDrive d{'D'};
  HeadlessDisplay& display = t.display;
  Screen& screen = t.con;
  ScriptedKeys& keys = t.keys;
  std::unique_ptr<HostFileService>& fs = t.fs;
  std::unique_ptr<Program>& p = t.p;
  FileList list;
};

}  // namespace gp::test
