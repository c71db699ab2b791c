#pragma once
// A program for the help screens whose keyboard watches the screen: each
// time a key is read, it notes what the screen shows at that moment and
// whether the work area was drawn since the key before.
//
//   gp::test::HelpFixture f;
//   f.keys.Add({gp::Ext(gp::key::End), "q"});
//   gp::TreeHelp(f.term);
//   EXPECT_EQ(f.keys.Seen(1).Rows[...], ...);  // the screen when End was read

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "help/help_terminal.h"
#include "host/host_file_service.h"
#include "support/temp_drive.h"
#include "support/test_program.h"
#include "term/headless_display.h"
#include "term/key_source.h"
#include "term/screen.h"
#include "term/scripted_keys.h"
#include "ui/machine.h"

namespace gp::test {

// The screen as it stood when one key was read.
struct SeenScreen {
  std::array<std::string, Screen::kRows + 1> Rows;  // 1-based, UTF-8
  bool DrawnSince = false;                          // rows 3 to 23 were cleared since the key before
  bool CursorVisible = false;

  std::string Row(int row) const { return Rows[static_cast<std::size_t>(row)]; }
};

class WatchingKeys : public KeySource {
 public:
  explicit WatchingKeys(Screen& con) : con_(con) {}

  void Add(std::initializer_list<ScriptItem> items) { script_.Add(items); }

  PcKey ReadKey() override {
    SeenScreen seen;
    for (int row = 1; row <= Screen::kRows; ++row)
      seen.Rows[static_cast<std::size_t>(row)] = Cp437ToUtf8(con_.RowText(row));
    seen.DrawnSince = con_.At(kMarkColumn, kMarkRow).ch != kMark;
    seen.CursorVisible = con_.CursorVisible();
    seen_.push_back(seen);
    // Row 3 holds no help text and every page draw clears it, so the mark
    // survives exactly when nothing was drawn. Cursor and attribute are put
    // back: the program's own output must not see the mark's writing.
    const int col = con_.WhereX(), row = con_.WhereY();
    const std::uint8_t attr = con_.TextAttr();
    con_.GotoXY(kMarkColumn, kMarkRow);
    con_.Write(static_cast<char>(kMark));
    con_.GotoXY(col, row);
    con_.SetTextAttr(attr);
    return script_.ReadKey();
  }
  bool KeyWaiting() override { return script_.KeyWaiting(); }

  // The screen at the n-th key read, from 0.
  const SeenScreen& Seen(std::size_t n) const { return seen_.at(n); }
  std::size_t ReadCount() const { return seen_.size(); }
  std::size_t Remaining() const { return script_.Remaining(); }

 private:
  static constexpr int kMarkColumn = 80, kMarkRow = 3;
  static constexpr std::uint8_t kMark = '#';

  Screen& con_;
  ScriptedKeys script_;
  std::vector<SeenScreen> seen_;
};

// Rows every help screen shares.
inline const std::string kHelpTitleBar =
    std::string(27, ' ') + "       H  E  L  P" + std::string(36, ' ');
inline const std::string kPagerLegend =
    std::string(19, ' ') + "Home,  PgUp,  PgDn,  End  -  ESC to Exit." + std::string(20, ' ');

struct HelpFixture {
  TempDrive drive{'C'};
  HeadlessDisplay display;
  Screen con{display};
  WatchingKeys keys{con};
  HostFileService fs{drive.Table()};
  Machine m{fs, con, keys};
  bool crtColor = true;
  HelpTerminal term{m, crtColor};

  std::string Row(int row) const { return Cp437ToUtf8(con.RowText(row)); }
  std::uint8_t Attr(int col, int row) const { return con.At(col, row).attr; }
};

}  // namespace gp::test
