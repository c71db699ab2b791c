#pragma once
// The copy engine over a file service of its own, as one run of the program
// has it, for tests whose runs are processes of their own (a child that is
// killed, two programs at once): built only after any fork, since the
// service may start threads. Copies go from C:\DOCS to A:\.

#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "host/drive_table.h"
#include "host/host_file_service.h"
#include "ops/copy_engine.h"
#include "support/file_queries.h"
#include "term/headless_display.h"
#include "term/screen.h"
#include "term/scripted_keys.h"
#include "tree/tree_types.h"

namespace gp::test {

struct EngineSession {
  explicit EngineSession(const DriveTable& table) : fs(table), p(fs, screen, keys) {
    p.frame.LastDriveLetter = 'A';
  }

  // One copy, not settled; a message ends it with a throw (no keys).
  bool Copy(std::string_view name) {
    return CopyOneFile(p.m, p.frame, docs, name, CopyDestination{'A', "A:\\", &root}, stop, ledger);
  }
  void Settle() { SettleCopies(p.m, p.frame, ledger); }
  int Attr(std::string_view dosPath) { return test::AttributesOf(fs, dosPath); }
  // The message row as the last message showed it.
  std::string MessageRow() const {
    std::string bytes;
    for (int col = 1; col <= Screen::kCols; ++col)
      bytes += static_cast<char>(display.Shown(col, 15).ch);
    return bytes;
  }
  // The names a search of A:\ gives.
  std::vector<std::string> ListA() { return test::ListNames(fs, "A:\\*.*", 0x27); }

  HostFileService fs;
  HeadlessDisplay display;
  Screen screen{display};
  ScriptedKeys keys;  // none: a message in the copy ends it with a throw
  Program p;
  DirNode docs{"DOCS", nullptr, nullptr, 1, "C:\\DOCS\\"};
  DirNode root{"A:(ROOT)", nullptr, nullptr, 0, "A:\\"};
  BatchStop stop;
  CopyLedger ledger;
};

}  // namespace gp::test
