#pragma once
// Two real drives for the copy engine: C: with the source directory C:\DOCS
// and A: as the destination, each a temporary host directory with real
// extended attributes, a program over them with a headless screen, and the
// tree nodes whose archive counts the engine keeps.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/program.h"
#include "dos/dos_types.h"
#include "host/host_file_service.h"
#include "ops/copy_engine.h"
#include "support/file_queries.h"
#include "support/temp_drive.h"
#include "support/test_program.h"
#include "term/headless_display.h"
#include "term/screen.h"
#include "term/scripted_keys.h"
#include "tree/tree_types.h"

namespace gp::test {

// Bytes that differ from block to block, so a misplaced block shows.
inline std::string Pattern(std::size_t size, unsigned seed = 1) {
  std::string s(size, '\0');
  std::uint32_t x = 2463534242u ^ seed;
  for (char& ch : s) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    ch = static_cast<char>(x & 0xFF);
  }
  return s;
}

// A process number no process has: that of a child that has ended and been
// waited for (until the system gives it out again, long after).
inline pid_t GoneProcess() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    keys.Add({"          "});
    if (!c.SupportsXattrs() || !a.SupportsXattrs()) {
      GTEST_SKIP() << "the temporary directory keeps no user extended attributes";
    }
    c.MakeDir("DOCS");
    Restart();
  }

  // A fresh file service over the drives, as after a new start; needed after
  // the host below a drive changed (a mount).
  void Restart() {
    t.Start({}, {&a});
    p->frame.LastDriveLetter = 'A';
  }

  CopyDestination ToA() { return CopyDestination{'A', "A:\\", &destRoot}; }

  // One copy as a batch of one makes it: copied, then settled.
  bool Copy(std::string_view name, const CopyDestination& to) {
    const bool copied = CopyOneFile(p->m, p->frame, docs, name, to, stop, ledger);
    SettleCopies(p->m, p->frame, ledger);
    return copied;
  }
  bool Copy(std::string_view name) { return Copy(name, ToA()); }

  // Attributes as the program sees them; -1 when the file is not there.
  int Attr(std::string_view dosPath) { return test::AttributesOf(*fs, dosPath); }
  void SetAttr(std::string_view dosPath, std::uint8_t value) {
    ASSERT_TRUE(fs->SetAttributes(dosPath, value)) << dosPath;
  }

  // A source file in C:\DOCS with the given attributes and time.
  void Source(std::string_view name, std::string_view content,
              std::uint8_t attributes = attr::Archive) {
    c.WriteFile("DOCS/" + std::string(name), content);
    c.SetMtime("DOCS/" + std::string(name), kSourceSec, kSourceNsec);
    if (attributes != attr::Archive) SetAttr("C:\\DOCS\\" + std::string(name), attributes);
  }

  static timespec Mtime(const TempDrive& d, const std::string& rel) {
    struct stat st {};
    if (stat(d.HostPath(rel).c_str(), &st) != 0) return timespec{-1, -1};
    return st.st_mtim;
  }

  // The message row of the screen as it was shown while the last message
  // waited for its key.
  std::string MessageRow() const { return t.ShownRow(15); }
  // Messages shown so far: each waits for exactly one key.
  std::size_t Messages() const { return keys.Read(); }

  // A time with nanoseconds that the packed DOS time cannot hold.
  static constexpr std::int64_t kSourceSec = 1700000001;  // 2023-11-14 22:13:21 UTC
  static constexpr long kSourceNsec = 123456789;

  TestProgram t;
  TempDrive& c = t.drive;
  TempDrive a{'A'};
  HeadlessDisplay& display = t.display;
  Screen& screen = t.con;
  ScriptedKeys& keys = t.keys;
  std::unique_ptr<HostFileService>& fs = t.fs;
  std::unique_ptr<Program>& p = t.p;
  DirNode docs{"DOCS", nullptr, nullptr, 5, "C:\\DOCS\\"};
  DirNode destRoot{"A:(ROOT)", nullptr, nullptr, 0, "A:\\"};
  BatchStop stop;
  CopyLedger ledger;
};

inline bool Contains(const std::string& haystack, std::string_view needle) {
  return haystack.find(needle) != std::string::npos;
}

}  // namespace gp::test
