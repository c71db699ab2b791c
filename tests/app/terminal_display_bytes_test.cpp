// What the terminal is sent for one cursor move on the directory screen: the
// real screen drawn through the headless display, each of its shows mirrored
// into the terminal display on a fresh pseudo-terminal, with a mark between
// shows so that the bytes of each can be counted.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/screen_loop.h"
#include "files/dir_fixture.h"
#include "files/directory_screen.h"
#include "support/pty_child.h"
#include "support/test_program.h"
#include "term/terminal_display.h"
#include "ui/keyboard.h"

namespace gp {
namespace {

constexpr int kNoTerminal = 99;
constexpr int kNoXattrs = 98;
// A title change: the terminal shows nothing of it, and curses never sends one.
constexpr std::string_view kMark = "\033]2;gp-shown\007";

// The cells and cursor of `from` written into `to`. The last cell is left
// out: writing it would scroll the screen, and the directory screen keeps it
// blank.
void Mirror(const Screen& from, Screen& to) {
  for (int row = 1; row <= Screen::kRows; ++row)
    for (int col = 1; col <= Screen::kCols; ++col) {
      if (row == Screen::kRows && col == Screen::kCols) continue;
      const Cell& cell = from.At(col, row);
      to.GotoXY(col, row);
      to.SetTextAttr(cell.attr);
      to.WriteGlyphs(std::string_view(reinterpret_cast<const char*>(&cell.ch), 1));
    }
  to.GotoXY(from.CursorCol(), from.CursorRow());
  to.SetCursorShape(from.CursorShape());
}

// The directory screen of C:\DATA with twelve files, with `longName` third
// when there is one, run by `keys` in a child on a new pseudo-terminal of
// 80 x 25; the child's exit code.
int DirectoryScreenOnTerminal(const std::vector<PcKey>& keys, const char* longName) {
  test::TestProgram h;
  if (!h.drive.SupportsXattrs()) return kNoXattrs;
  h.drive.MakeDir("DATA");
  for (int i = 1; i <= 12; ++i)
    test::MakeFile(h.drive, "DATA/F" + std::to_string(10 + i) + ".TXT",
                   test::Utc(1999, 1, 2, 3, 0) - 60 * i, "", i * 10);
  if (longName != nullptr)
    test::MakeFile(h.drive, std::string("DATA/") + longName, test::Utc(1999, 1, 2, 3, 0) - 150, "", 25);
  test::OneDirectoryUnderCursor(*h.p, "DATA", 1, "C:\\DATA\\");

  std::string error;
  auto terminal = TerminalDisplay::Open(error);
  if (!terminal) return kNoTerminal;
  Screen shown(*terminal);
  h.display.onShow = [&] {
    Mirror(h.con, shown);
    shown.Flush();
    if (write(STDOUT_FILENO, kMark.data(), kMark.size()) < 0) std::_Exit(3);
  };
  h.keys = ScriptedKeys(keys);
  DirectoryScreen(h.p->m, h.p->frame, h.p->tree, h.p->dir, DirectoryBatchCommands());
  terminal->Release();
  return 0;
}

// What each show sent, in order.
std::vector<std::string> Shows(const std::string& output) {
  std::vector<std::string> shows;
  std::size_t from = 0;
  for (std::size_t at = output.find(kMark); at != std::string::npos; at = output.find(kMark, from)) {
    shows.push_back(output.substr(from, at - from));
    from = at + kMark.size();
  }
  return shows;
}

// The rows of the cursor addresses (CSI row;col H) in `sent`, in order.
std::vector<int> AddressedRows(const std::string& sent) {
  std::vector<int> rows;
  for (std::size_t at = sent.find("\033["); at != std::string::npos; at = sent.find("\033[", at + 1)) {
    std::size_t end = at + 2;
    while (end < sent.size() &&
           (std::isdigit(static_cast<unsigned char>(sent[end])) || sent[end] == ';'))
      ++end;
    const std::string params = sent.substr(at + 2, end - at - 2);
    if (end < sent.size() && sent[end] == 'H' && params.find(';') != std::string::npos)
      rows.push_back(std::atoi(params.c_str()));
  }
  return rows;
}

TEST(TerminalDisplayBytes, ACursorMoveOnTheDirectoryScreenSendsOnlyTheTwoRows) {
  const std::vector<PcKey> keys = {Ext(key::Down), Ext(key::Down), Ext(key::Down), Ext(key::Up),
                                   Plain(key::Esc)};
  // The cells of the two bars that change: name, size, date and time of
  // each row, all of one look, the separators between them left alone.
  constexpr std::size_t kBarCells = 2 * (13 + 11 + 10 + 10);
  // Each row addressed once (8) with one attribute sequence (8) and its
  // three separators stepped over (3 each); the cursor is hidden and stays
  // where the output left it.
  constexpr std::size_t kMostPerMove = kBarCells + 2 * (8 + 8 + 3 * 3);
  // The rows of the bar before and after each move.
  const int bars[][2] = {{5, 6}, {6, 7}, {7, 8}, {8, 7}};
  const test::ChildRun run =
      test::OnTerminal("xterm-256color", [&] { return DirectoryScreenOnTerminal(keys, nullptr); });
  ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
  if (WEXITSTATUS(run.status) == kNoTerminal) GTEST_SKIP() << "no usable xterm-256color";
  if (WEXITSTATUS(run.status) == kNoXattrs) GTEST_SKIP() << "no user extended attributes here";
  ASSERT_EQ(WEXITSTATUS(run.status), 0);
  const std::vector<std::string> shows = Shows(run.output);
  // The whole screen, then one show for each move.
  ASSERT_GE(shows.size(), 5u);
  EXPECT_GT(shows[0].size(), 1000u);
  std::cout << "bytes to the terminal per cursor move:";
  for (std::size_t i = 1; i <= 4; ++i) {
    const std::string& sent = shows[i];
    const std::vector<int> rows = AddressedRows(sent);
    ASSERT_EQ(rows.size(), 2u) << "move " << i;
    for (int row : rows)
      EXPECT_TRUE(row == bars[i - 1][0] || row == bars[i - 1][1]) << "move " << i << ": row " << row;
    // Runs of blanks go as repeats on xterm, so fewer bytes than cells.
    EXPECT_GE(sent.size(), kBarCells / 2) << "move " << i;
    EXPECT_LE(sent.size(), kMostPerMove) << "move " << i;
    // After the first, the terminal draws in the look of one of the two
    // rows already, which then goes first without an attribute sequence.
    if (i > 1) {
      EXPECT_LE(sent.size(), 120u) << "move " << i;
    }
    std::cout << ' ' << sent.size();
  }
  std::cout << '\n';
}

// Among 8.3 names the host name rows are never sent; a move onto a long
// name sends them, and a move off it their blanks.
TEST(TerminalDisplayBytes, OnlyAMoveOntoOrOffALongNameSendsItsRows) {
  const std::vector<PcKey> keys = {Ext(key::Down), Ext(key::Down), Ext(key::Down), Ext(key::Down),
                                   Plain(key::Esc)};
  const test::ChildRun plain =
      test::OnTerminal("xterm-256color", [&] { return DirectoryScreenOnTerminal(keys, nullptr); });
  const test::ChildRun mixed = test::OnTerminal(
      "xterm-256color", [&] { return DirectoryScreenOnTerminal(keys, "A long name of a report.txt"); });
  for (const test::ChildRun* run : {&plain, &mixed}) {
    ASSERT_TRUE(WIFEXITED(run->status)) << run->status;
    if (WEXITSTATUS(run->status) == kNoTerminal) GTEST_SKIP() << "no usable xterm-256color";
    if (WEXITSTATUS(run->status) == kNoXattrs) GTEST_SKIP() << "no user extended attributes here";
    ASSERT_EQ(WEXITSTATUS(run->status), 0);
  }
  const std::vector<std::string> before = Shows(plain.output);
  const std::vector<std::string> shows = Shows(mixed.output);
  ASSERT_GE(before.size(), 5u);
  ASSERT_GE(shows.size(), 5u);
  // F11 to F12, F12 to the long name, on to F13, F13 to F14.
  const std::vector<int> bars[] = {{5, 6}, {6, 7, 12, 13}, {7, 8, 12, 13}, {8, 9}};
  std::cout << "bytes to the terminal per cursor move, a long name third:";
  for (std::size_t i = 1; i <= 4; ++i) {
    std::vector<int> rows = AddressedRows(shows[i]);
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, bars[i - 1]) << "move " << i;
    std::cout << ' ' << shows[i].size();
  }
  std::cout << '\n';
  // Both names 8.3: the bytes of the same move where every name is 8.3;
  // after the panel's rows the terminal is in their look, so the move goes
  // at most as the first one after a whole screen does.
  EXPECT_EQ(shows[1].size(), before[1].size());
  EXPECT_LE(shows[4].size(), before[1].size());
}

}  // namespace
}  // namespace gp
