#pragma once
// A program object over a real temporary drive C, started in any directory
// of it: the drive is filled first, then Start builds the file service (which
// takes the start directory) and the program.
//
//   gp::test::DriveProgram t;
//   t.drive.MakeDir("SRC/LIB");
//   t.Start("SRC");
//   ScanTree(t.P().m, t.P().frame, t.P().tree, ...);

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "platform/cp437.h"
#include "platform/headless_display.h"
#include "platform/host_file_service.h"
#include "platform/screen.h"
#include "platform/scripted_keys.h"
#include "support/screen_harness.h"
#include "support/temp_drive.h"

namespace gp::test {

// Hands on the scripted keys and keeps the screen as it was at each read,
// so a test sees what a message showed before the program went on.
class RecordingKeys : public KeySource {
 public:
  RecordingKeys(KeySource& keys, const Screen& con) : keys_(keys), con_(con) {}
  PcKey ReadKey() override {
    std::vector<std::string> rows;
    for (int row = 1; row <= Screen::kRows; ++row) rows.push_back(con_.RowText(row));
    screens_.push_back(std::move(rows));
    cursors_.push_back(ScreenPos{con_.WhereX(), con_.WhereY()});
    return keys_.ReadKey();
  }
  bool KeyWaiting() override { return keys_.KeyWaiting(); }
  // Row `row` (1..25) of the screen at the n-th read (0-based), as UTF-8.
  std::string Seen(std::size_t n, int row) const {
    return Cp437ToUtf8(screens_.at(n).at(static_cast<std::size_t>(row - 1)));
  }
  // Columns first..last of that row.
  std::string Seen(std::size_t n, int first, int last, int row) const {
    return Cp437ToUtf8(screens_.at(n)
                           .at(static_cast<std::size_t>(row - 1))
                           .substr(static_cast<std::size_t>(first - 1),
                                   static_cast<std::size_t>(last - first + 1)));
  }
  std::size_t Reads() const { return screens_.size(); }
  // Where the hardware cursor was at the n-th read.
  ScreenPos Cursor(std::size_t n) const { return cursors_.at(n); }

 private:
  KeySource& keys_;
  const Screen& con_;
  std::vector<std::vector<std::string>> screens_;
  std::vector<ScreenPos> cursors_;
};

struct DriveProgram {
  explicit DriveProgram(int startMode = video::Color80) : display(startMode), con(display) {}

  // May be called again for a later run on the same drive and screen.
  Program& Start(std::string_view startDir = {}) {
    p.reset();
    fs = std::make_unique<HostFileService>(drive.Table(startDir));
    p = std::make_unique<Program>(*fs, con, recorder);
    return *p;
  }
  Program& P() { return *p; }

  std::string Row(int row) const { return Cp437ToUtf8(con.RowText(row)); }
  // Columns first..last of a row as UTF-8.
  std::string Text(int first, int last, int row) const {
    return Cp437ToUtf8(con.RowText(row).substr(static_cast<std::size_t>(first - 1),
                                               static_cast<std::size_t>(last - first + 1)));
  }
  std::uint8_t Attr(int col, int row) const { return con.At(col, row).attr; }

  // Marks a host file or directory as having exactly these DOS attributes,
  // as another DOS-attribute-aware program would have stored them.
  void SetDosAttributes(std::string_view rel, unsigned attributes) const {
    char text[16];
    int n = std::snprintf(text, sizeof text, "0x%x", attributes);
    drive.SetXattr(rel, "user.DOSATTRIB", std::string_view(text, static_cast<std::size_t>(n) + 1));
  }

  TempDrive drive{'C'};
  HeadlessDisplay display;
  Screen con;
  ScriptedKeys keys;
  RecordingKeys recorder{keys, con};
  std::unique_ptr<HostFileService> fs;
  std::unique_ptr<Program> p;
};

}  // namespace gp::test
