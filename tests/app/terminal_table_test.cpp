// Every screen on every kind of terminal: the program runs through its
// screens on a pseudo-terminal with TERM set to each terminal description
// in the table, and the bytes the terminal display sent for each show,
// replayed into a small terminal emulator, must give exactly the cells of
// the screen that was shown: the glyphs and their looks, and the cursor
// where it shows.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/screen_loop.h"
#include "dos/cp437.h"
#include "files/dir_fixture.h"
#include "support/pty_child.h"
#include "support/test_program.h"
#include "support/vt_screen.h"
#include "term/terminal_display.h"
#include "term/terminal_palette.h"
#include "tree/tree_layout.h"
#include "tree/tree_scan.h"
#include "ui/keyboard.h"

namespace gp {
namespace {

using test::VtLook;
using test::VtScreen;

constexpr int kNoTerminal = 99;
constexpr int kNoXattrs = 98;
constexpr int kScriptEnded = 97;
// A title change: the emulator shows nothing of it, and curses never sends
// one.
constexpr std::string_view kMark = "\033]2;gp-shown\007";

// What the test needs to know of a terminal beyond its name: the palette
// its colours allow and how it wraps at the last column.
struct Terminal {
  const char* name;
  Palette palette;
  VtScreen::Wrap wrap;
};

constexpr VtScreen::Wrap kPending = VtScreen::Wrap::Pending;
// The descriptions beyond the few of ncurses-base come with ncurses-term,
// which CI installs; without it these tests cannot run, and say so.
bool NcursesTermInstalled() {
  std::error_code error;
  return std::filesystem::exists("/usr/share/terminfo/p/putty", error) ||
         std::filesystem::exists("/lib/terminfo/p/putty", error);
}
constexpr const char* kNoNcursesTerm = "the descriptions of ncurses-term are not installed";

const Terminal kTerminals[] = {
    {"vt100", Palette::Mono, kPending},   // padding on cup, sgr0, bold, rev
    {"vt102", Palette::Mono, kPending},   // the same, and an insert mode
    {"vt220", Palette::Mono, kPending},   //
    {"linux", Palette::Eight, kPending},  // 8 colours, rep
    {"xterm", Palette::Eight, kPending},  // 8 colours, rep
    {"xterm-256color", Palette::Sixteen, kPending},
    {"screen", Palette::Eight, kPending},  // no bce: curses clears by blanks
    {"screen-256color", Palette::Sixteen, kPending},
    {"tmux-256color", Palette::Sixteen, kPending},
    {"rxvt-unicode", Palette::Sixteen, kPending},  // 88 colours
    {"putty", Palette::Eight, kPending},
    {"ansi", Palette::Eight, VtScreen::Wrap::AtOnce},  // writing the last cell scrolls
    {"xterm-16color", Palette::Sixteen, kPending},
    {"konsole", Palette::Eight, kPending},
    {"gnome-256color", Palette::Sixteen, kPending},
    {"st-256color", Palette::Sixteen, kPending},
};

// One show as the program made it: its cells, mode and cursor.
struct Shown {
  Cell cells[Screen::kRows][Screen::kCols];
  int mode;
  int cursorCol, cursorRow;
  bool cursorVisible;
};

// The tree, the directory screen with a file tagged, the main menu, the
// space report, the installation screen switched to monochrome and back,
// the help and the tree again.
std::vector<PcKey> Script() {
  return KeyScript({Ext(key::Down),
                    Ext(key::Down),
                    Ext(key::F1),
                    Ext(key::F1),
                    Ext(key::Up),
                    Plain(key::Return),
                    Plain(key::Space),
                    Ext(key::Down),
                    "m",
                    "3",
                    "c",
                    Plain(key::Esc),
                    "4",
                    Plain(key::Space),
                    Plain(key::Esc),
                    "4",
                    Plain(key::Space),
                    Plain(key::Esc),
                    "h",
                    "3",
                    Plain(key::Esc),
                    Plain(key::Esc),
                    Plain(key::Esc),
                    "d",
                    "q"});
}

// The program through Script() on the terminal it was started on, each show
// put on the terminal and kept in `shows`; the exit code.
int ScreensOnTerminal(const std::string& shows) {
  test::TestProgram h;
  if (!h.drive.SupportsXattrs()) return kNoXattrs;
  h.drive.MakeDir("SRC/GAME");
  h.drive.MakeDir("WORK");
  for (int i = 1; i <= 9; ++i)
    test::MakeFile(h.drive, "SRC/F" + std::to_string(i) + ".C", test::Utc(1999, 1, 2, 3, 0) - 60 * i,
                   "", i * 100);
  h.drive.WriteFile("WORK/NOTES.TXT", "notes");
  std::string error;
  auto terminal = TerminalDisplay::Open(error);
  if (!terminal) return kNoTerminal;
  std::FILE* out = std::fopen(shows.c_str(), "wb");
  if (out == nullptr) return 3;
  h.display.onShow = [&] {
    terminal->Show(h.con);
    if (write(STDOUT_FILENO, kMark.data(), kMark.size()) < 0) std::_Exit(3);
    Shown shown{};
    for (int row = 1; row <= Screen::kRows; ++row)
      for (int col = 1; col <= Screen::kCols; ++col) shown.cells[row - 1][col - 1] = h.con.At(col, row);
    shown.mode = h.con.Mode();
    shown.cursorCol = h.con.CursorCol();
    shown.cursorRow = h.con.CursorRow();
    shown.cursorVisible = h.con.CursorVisible();
    if (std::fwrite(&shown, sizeof shown, 1, out) != 1) std::_Exit(3);
  };
  Program& p = h.Start();
  p.tree.ShowScanProgress = false;
  ScanTree(p.m, p.frame, p.tree, p.tree.Slots[0], 'C');
  LayoutTree(p.m, p.frame, p.tree, p.tree.Slots[0].Root);
  h.keys = ScriptedKeys(Script());
  int code = 0;
  try {
    RunScreens(p, p.tree.Slots[0].Root);
  } catch (const ScriptExhausted&) {
    code = kScriptEnded;
  }
  terminal->Release();
  return std::fclose(out) == 0 ? code : 3;
}

std::vector<Shown> ReadShows(const std::string& path) {
  std::vector<Shown> shows;
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return shows;
  Shown shown{};
  while (std::fread(&shown, sizeof shown, 1, in) == 1) shows.push_back(shown);
  std::fclose(in);
  return shows;
}

// The colours curses was given for `pair`, as the palette made the pairs.
VtLook PairColours(Palette palette, int pair) {
  const int fgs = palette == Palette::Sixteen ? 16 : 8;
  for (int bg = 0; bg < 8; ++bg)
    for (int fg = 0; fg < fgs; ++fg)
      if (PairOf(palette, bg, fg) == pair) return VtLook{TerminalColor(fg), TerminalColor(bg)};
  return VtLook{};
}

test::VtCell Expected(Palette palette, int mode, const Cell& cell) {
  test::VtCell expected;
  expected.glyph.clear();
  AppendCp437AsUtf8(expected.glyph, cell.ch);
  const CellLook look = LookOf(palette, mode, cell.attr);
  if (palette != Palette::Mono) expected.look = PairColours(palette, look.pair);
  expected.look.bold = look.bold;
  expected.look.blink = look.blink;
  expected.look.reverse = look.reverse;
  return expected;
}

std::string Describe(const test::VtCell& cell) {
  std::ostringstream s;
  s << '"' << cell.glyph << "\" fg " << cell.look.fg << " bg " << cell.look.bg
    << (cell.look.bold ? " bold" : "") << (cell.look.blink ? " blink" : "")
    << (cell.look.reverse ? " reverse" : "");
  return s.str();
}

std::string RowText(const VtScreen& vt, int row) {
  std::string text;
  for (int col = 1; col <= Screen::kCols; ++col) text += vt.At(col, row).glyph;
  return text;
}

// The cells that differ, the first few told with their row as the emulator
// has it.
void ExpectSameCells(const VtScreen& vt, const Shown& shown, Palette palette, std::size_t show) {
  int wrong = 0;
  for (int row = 1; row <= Screen::kRows; ++row)
    for (int col = 1; col <= Screen::kCols; ++col) {
      const test::VtCell expected = Expected(palette, shown.mode, shown.cells[row - 1][col - 1]);
      const test::VtCell& got = vt.At(col, row);
      if (got == expected) continue;
      if (++wrong <= 3)
        ADD_FAILURE() << "show " << show << ", column " << col << " row " << row << ": "
                      << Describe(got) << ", not " << Describe(expected)
                      << "\n  row: " << RowText(vt, row);
    }
  if (wrong > 3) ADD_FAILURE() << "show " << show << ": " << wrong << " cells differ in all";
  if (shown.cursorVisible) {
    EXPECT_EQ(vt.CursorCol(), shown.cursorCol) << "show " << show;
    EXPECT_EQ(vt.CursorRow(), shown.cursorRow) << "show " << show;
  }
}

TEST(TerminalTable, EveryShowGivesTheCellsOfTheScreenOnEveryTerminal) {
  if (!NcursesTermInstalled()) GTEST_SKIP() << kNoNcursesTerm;
  for (const Terminal& terminal : kTerminals) {
    SCOPED_TRACE(terminal.name);
    char path[] = "/tmp/gp-shows-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    const test::ChildRun run = test::OnTerminal(terminal.name, [&] { return ScreensOnTerminal(path); });
    const std::vector<Shown> shows = ReadShows(path);
    unlink(path);
    if (run.ExitCode() == kNoXattrs) GTEST_SKIP() << "no user extended attributes here";
    if (run.ExitCode() == kNoTerminal) {
      ADD_FAILURE() << "no terminal description " << terminal.name << " (ncurses-term)";
      continue;
    }
    ASSERT_EQ(run.ExitCode(), 0) << run.output.substr(run.output.size() > 400 ? run.output.size() - 400
                                                                              : 0);

    VtScreen vt(Screen::kCols, Screen::kRows, terminal.wrap);
    std::size_t from = 0, show = 0;
    for (std::size_t at = run.output.find(kMark); at != std::string::npos;
         at = run.output.find(kMark, from), ++show) {
      vt.Feed(std::string_view(run.output).substr(from, at - from));
      from = at + kMark.size();
      ASSERT_LT(show, shows.size());
      ExpectSameCells(vt, shows[show], terminal.palette, show);
    }
    EXPECT_EQ(show, shows.size());
    EXPECT_GT(show, 10u);
    EXPECT_EQ(vt.Scrolled(), 0);
    EXPECT_EQ(run.output.find("$<"), std::string::npos);
    for (const std::string& unknown : vt.Unknown())
      ADD_FAILURE() << "unknown sequence ESC" << unknown.substr(1);
  }
}

// One name of each terminal description installed where curses looks for
// them (ncurses-base and ncurses-term) whose strings hold a delay: the
// compiled entry keeps each string as terminfo has it, "$<5>" and all.
// Descriptions installed under several names are taken once.
std::vector<std::string> DescriptionsWithDelays() {
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (const char* dir : {"/lib/terminfo", "/usr/share/terminfo"}) {
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, error)) {
      if (entry.is_symlink() || !entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      if (bytes.find("$<") != std::string::npos && seen.insert(std::move(bytes)).second)
        names.push_back(entry.path().filename().string());
    }
  }
  return names;
}

// The tree screen and a move on a terminal; the exit code.
int TreeOnTerminal() {
  alarm(20);  // a terminal that hangs the program fails the run
  test::TestProgram h;
  h.drive.MakeDir("SRC");
  std::string error;
  auto terminal = TerminalDisplay::Open(error);
  if (!terminal) return kNoTerminal;
  h.display.onShow = [&] { terminal->Show(h.con); };
  Program& p = h.Start();
  p.tree.ShowScanProgress = false;
  ScanTree(p.m, p.frame, p.tree, p.tree.Slots[0], 'C');
  LayoutTree(p.m, p.frame, p.tree, p.tree.Slots[0].Root);
  h.keys = ScriptedKeys(KeyScript({Ext(key::Down), "q"}));
  RunScreens(p, p.tree.Slots[0].Root);
  terminal->Release();
  return 0;
}

TEST(TerminalTable, NoDelayOfAnyDescriptionReachesTheTerminalAsText) {
  if (!NcursesTermInstalled()) GTEST_SKIP() << kNoNcursesTerm;
  const std::vector<std::string> names = DescriptionsWithDelays();
  // vt100 has delays on cup, sgr0, bold, rev and blink.
  ASSERT_NE(std::find(names.begin(), names.end(), "vt100"), names.end())
      << names.size() << " descriptions";
  const std::vector<test::ChildRun> runs = test::OnTerminals(names, TreeOnTerminal, 8);
  int drawn = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const test::ChildRun& run = runs[i];
    // Descriptions that cannot place the cursor are refused.
    if (run.ExitCode() == kNoTerminal) continue;
    EXPECT_EQ(run.ExitCode(), 0) << names[i];
    const std::size_t delay = run.output.find("$<");
    EXPECT_EQ(delay, std::string::npos)
        << names[i] << ": " << run.output.substr(delay < 40 ? 0 : delay - 40, 60);
    ++drawn;
  }
  std::printf("%d of %zu descriptions with delays drawn\n", drawn, names.size());
  EXPECT_GT(drawn, 100);
}

}  // namespace
}  // namespace gp
