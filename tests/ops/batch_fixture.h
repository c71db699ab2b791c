#pragma once
// Real drives for the batch tests: C: holds C:\DATA, the directory of the
// list, with C:\OTHER beside it; A:, B: and D: are empty destinations. The
// program over them has a headless screen, the tree of C: in slot A with the
// tree cursor on DATA, and keys typed at a pace: a key is typed either when
// the program waits for one, or ahead, so that the poll between two files
// of a run finds it.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files/dir_fixture.h"
#include "files/file_list.h"
#include "files/file_list_load.h"
#include "app/program.h"
#include "ops/copy_engine.h"
#include "platform/dos_types.h"
#include "platform/headless_display.h"
#include "platform/host_file_service.h"
#include "platform/screen.h"
#include "platform/scripted_keys.h"
#include "support/screen_harness.h"
#include "support/temp_drive.h"
#include "tree/tree_builder.h"
#include "tree/tree_layout.h"
#include "ui/keyboard.h"

namespace gp::test {

class PacedKeys : public KeySource {
 public:
  // Keys typed when the program waits; a poll never sees them.
  void Wait(std::initializer_list<ScriptItem> items) { Append(items, false); }
  // Keys already typed when the next poll looks.
  void Ahead(std::initializer_list<ScriptItem> items) { Append(items, true); }

  PcKey ReadKey() override {
    if (next_ >= keys_.size()) throw ScriptExhausted{next_};
    return keys_[next_++].key;
  }
  bool KeyWaiting() override {
    if (onPoll) onPoll();
    return next_ < keys_.size() && keys_[next_].ahead;
  }
  std::size_t Remaining() const { return keys_.size() - next_; }

  // Called at every look for a waiting key, after the screen was flushed:
  // between two files of a run.
  std::function<void()> onPoll;

 private:
  struct Paced {
    PcKey key;
    bool ahead;
  };
  void Append(std::initializer_list<ScriptItem> items, bool ahead) {
    for (PcKey k : KeyScript(items)) keys_.push_back({k, ahead});
  }
  std::vector<Paced> keys_;
  std::size_t next_ = 0;
};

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
    DriveTable table = c.Table();
    a.AddTo(table);
    b.AddTo(table);
    d.AddTo(table);
    table.FloppyCount = 2;
    fs = std::make_unique<HostFileService>(table);
    p = std::make_unique<Program>(*fs, screen, keys);
    p->m.FloppyCount = 2;

    // The Program releases the slot's tree.
    TreeSlot& slot = p->tree.Slots[0];
    slot.Root = testing::BuildNode({"C:(ROOT)", {{"DATA"}, {"OTHER"}}}, "");
    slot.DriveLetter = 'C';
    ASSERT_TRUE(LayoutGrid(slot.Root, slot.Grid, slot.RowCount, p->tree.ColumnLastRow));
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
      SetMtime(c, rel, Utc(1999, 1, 2, 3, 0) - 60 * i);
    }
    Data().ArchiveCount += n;
  }
  // The list as the directory screen loads it (every file), cursor at home.
  void Load() {
    FreeFileList(list);
    ResetTotals(list);
    LoadFileList(p->m, p->frame, p->dir, list, "C:\\DATA\\", false);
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

  int Attr(std::string_view dosPath) {
    std::uint8_t value = 0;
    const bool ok = fs->GetAttributes(dosPath, value);
    fs->IoErrorCode();
    return ok ? value : -1;
  }
  void SetAttr(std::string_view dosPath, std::uint8_t value) {
    ASSERT_TRUE(fs->SetAttributes(dosPath, value)) << dosPath;
  }

  std::string Row(int row) const { return Cp437ToUtf8(screen.RowText(row)); }
  // A row as the display was last shown it.
  std::string ShownRow(int row) const {
    std::string bytes;
    for (int col = 1; col <= Screen::kCols; ++col) bytes += static_cast<char>(display.Shown(col, row).ch);
    return Cp437ToUtf8(bytes);
  }
  static std::string Trim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  TempDrive c{'C'};
  TempDrive a{'A'};
  TempDrive b{'B'};
  TempDrive d{'D'};
  HeadlessDisplay display;
  Screen screen{display};
  PacedKeys keys;
  std::unique_ptr<HostFileService> fs;
  std::unique_ptr<Program> p;
  FileList list;
};

}  // namespace gp::test
