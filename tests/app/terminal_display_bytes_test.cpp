// What the terminal is sent for one cursor move on the directory screen: the
// real screen drawn through the headless display, each of its shows mirrored
// into the terminal display on a fresh pseudo-terminal, with a mark between
// shows so that the bytes of each can be counted.

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/screen_loop.h"
#include "files/dir_fixture.h"
#include "files/directory_screen.h"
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

// The directory screen of C:\DATA with twelve files, run by `keys` in a
// child on a new pseudo-terminal of 80 x 25; the child's exit code.
int DirectoryScreenOnTerminal(const std::vector<PcKey>& keys) {
  test::TestProgram h;
  if (!h.drive.SupportsXattrs()) return kNoXattrs;
  h.drive.MakeDir("DATA");
  for (int i = 1; i <= 12; ++i)
    test::MakeFile(h.drive, "DATA/F" + std::to_string(10 + i) + ".TXT",
                   test::Utc(1999, 1, 2, 3, 0) - 60 * i, "", i * 10);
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
  DirectoryScreen(h.p->Parts(), DirectoryBatchCommands());
  terminal->Release();
  return 0;
}

struct ChildRun {
  int status = 0;
  std::string output;
};

// Runs `body` in a child on the slave side of a new pseudo-terminal and keeps
// all it writes until it has ended.
ChildRun OnTerminal(int (*body)(const std::vector<PcKey>&), const std::vector<PcKey>& keys) {
  ChildRun run;
  int master = -1, slave = -1;
  winsize size{};
  size.ws_row = Screen::kRows;
  size.ws_col = Screen::kCols;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    ADD_FAILURE() << "openpty: " << std::strerror(errno);
    return run;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    close(master);
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(slave, fd);
    if (slave > STDERR_FILENO) close(slave);
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    std::_Exit(body(keys));
  }
  close(slave);
  // Read until the last writer of the slave side is gone.
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n > 0) {
      run.output.append(buffer, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  close(master);
  waitpid(pid, &run.status, 0);
  return run;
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
  const ChildRun run = OnTerminal(DirectoryScreenOnTerminal, keys);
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

}  // namespace
}  // namespace gp
