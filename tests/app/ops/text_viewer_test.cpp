// The text viewer: file bytes and the rows they give, row 25 and the key
// waits, on real files; a read failure from a file service that fails on
// purpose.

#include "ops/text_viewer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "files/dialog_fixture.h"
#include "host/host_file_service.h"
#include "ui/machine.h"

namespace gp::test {
namespace {

using enum ColorRole;

const PcKey kEsc = Plain(key::Esc), kReturn = Plain(key::Return);
const PcKey kDown = Ext(key::Down), kPgDn = Ext(key::PgDn);

const char* const kPageLegend = "   PgDn or Down Arrow to see more.  ESC to Exit";
const char* const kEndLegend = "End of File has been reached. ESC to Exit, RETURN to Redisplay";
const char* const kNotText = "This file is NOT Text File. Press any key to continue";
const char* const kCannotOpen = " Cannot Open File or File not Exist. Press any key to continue";

// Lines "L<first>" to "L<last>", each ended by CR LF.
std::string Lines(int first, int last, const char* end = "\r\n") {
  std::string text;
  for (int i = first; i <= last; ++i) text.append("L").append(std::to_string(i)).append(end);
  return text;
}

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

class TextViewerTest : public ::testing::Test {
 protected:
  void SetUp() override { t.drive.MakeDir("DATA"); }

  // Views C:\DATA\<name> over `keys`, which must all be read.
  void View(std::string_view name, std::initializer_list<ScriptItem> keys) {
    t.keys.Add(keys);
    ViewTextFile(t.P().m, t.P().frame, "C:\\DATA\\", name);
    EXPECT_EQ(t.keys.Remaining(), 0u) << "keys left unread";
  }
  // Row `row` at the n-th read, without its trailing blanks.
  std::string At(std::size_t n, int row) const { return TrimRight(t.Seen(n, row)); }
  // The window's rows 3..23 at the n-th read, trailing blank rows left out.
  std::vector<std::string> Window(std::size_t n) const {
    std::vector<std::string> rows;
    for (int row = 3; row <= 23; ++row) rows.push_back(At(n, row));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }
  bool WholeWindow() {
    t.con.GotoXY(1, 1);
    t.con.GotoXY(1, 25);
    return t.con.CursorRow() == 25;
  }

  TestProgram t;
};

using Rows = std::vector<std::string>;

std::string Repeat(const char* glyph, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += glyph;
  return s;
}

Rows Numbered(int first, int last) {
  Rows rows;
  for (int i = first; i <= last; ++i) rows.push_back(std::string("L").append(std::to_string(i)));
  return rows;
}

// Each case: the file's bytes, the keys, and at one read the window and row
// 25; the keys must all be read, so the waits come where the keys say.
TEST_F(TextViewerTest, BytesToRowsAndWaits) {
  const std::string x80(80, 'x'), x100 = std::string(80, 'a') + std::string(20, 'b');
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<ScriptItem> keys;
    std::size_t read;  // the read the rows are taken at
    Rows window;
    std::string row25;
  };
  const Case cases[] = {
      {"20 lines: no page wait", Lines(1, 20), {kEsc}, 0, Numbered(1, 20), kEndLegend},
      {"21 lines wait after the 21st", Lines(1, 21), {kPgDn, kEsc}, 0, Numbered(1, 21), kPageLegend},
      {"then the prompt", Lines(1, 21), {kPgDn, kEsc}, 1, Numbered(2, 21), kEndLegend},
      {"22 lines: Down shows the 22nd",
       Lines(1, 22),
       {kDown, kDown, kEsc},
       1,
       Numbered(2, 22),
       kPageLegend},
      {"and the next Down the prompt",
       Lines(1, 22),
       {kDown, kDown, kEsc},
       2,
       Numbered(3, 22),
       kEndLegend},
      {"PgDn: line 21 on top, 22 to 41", Lines(1, 60), {kPgDn, kEsc}, 1, Numbered(21, 41), kPageLegend},
      {"P and Q act as Down and PgDn",
       Lines(1, 60),
       {"pP", "Q", kEsc},
       3,
       Numbered(22, 42),
       kPageLegend},
      {"ESC at the wait leaves", Lines(1, 60), {kEsc}, 0, Numbered(1, 21), kPageLegend},
      {"a line of 100 is cut at 80",
       x100 + "\r\nnext\r\n",
       {kEsc},
       0,
       {std::string(80, 'a'), "next"},
       kEndLegend},
      {"79 and CR LF",
       std::string(79, 'y') + "\r\nnext\r\n",
       {kEsc},
       0,
       {std::string(79, 'y'), "next"},
       kEndLegend},
      {"80 and CR LF", x80 + "\r\nnext\r\n", {kEsc}, 0, {x80, "next"}, kEndLegend},
      {"247 and CR LF is text",
       std::string(247, 'z') + "\r\nok\r\n",
       {kEsc},
       0,
       {std::string(80, 'z'), "ok"},
       kEndLegend},
      {"248 and CR LF is not",
       std::string(248, 'z') + "\r\nno\r\n",
       {"x"},
       0,
       {std::string(80, 'z')},
       kNotText},
      {"binary: glyphs up to the 249th byte",
       std::string(300, '\x01'),
       {"x"},
       0,
       {Repeat("☺", 80)},
       kNotText},
      {"Ctrl-Z ends the text",
       "A\r\nB\x1a"
       "C\r\n",
       {kEsc},
       0,
       {"A", "B"},
       kEndLegend},
      {"line feeds alone start at column 1",
       "one\ntwo\nthree\n",
       {kEsc},
       0,
       {"one", "two", "three"},
       kEndLegend},
      {"tabs to the next multiple of 8",
       "a\tb\t\tc\n",
       {kEsc},
       0,
       {"a       b               c"},
       kEndLegend},
      {"eighth bit: 225 is a, lone 138 a line feed",
       "\xE1\x8A"
       "b\n",
       {kEsc},
       0,
       {"a", "b"},
       kEndLegend},
      {"UTF-8: glyphs or ?",
       "\xC3\xA9 \xC4\x8D \xE2\x98\xBA \xF0\x9F\x98\x80|\xC4"
       "A\n",
       {kEsc},
       0,
       {"é ? ☺ ?|DA"},
       kEndLegend},
      {"ESC[2J and a title: glyphs",
       "\x1b[2J\x1b]0;title\x07!\n",
       {kEsc},
       0,
       {"←[2J←]0;title!"},
       kEndLegend},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t.Start();
    t.ForgetSeen();
    t.drive.WriteFile("DATA/F.TXT", c.bytes);
    for (const ScriptItem& k : c.keys) t.keys.Add({k});
    ViewTextFile(t.P().m, t.P().frame, "C:\\DATA\\", "F.TXT");
    EXPECT_EQ(t.keys.Remaining(), 0u) << "keys left unread";
    EXPECT_EQ(Window(c.read), c.window);
    EXPECT_EQ(At(c.read, 25), c.row25);
    EXPECT_EQ(At(c.read, 1), "  PATH >> C:\\DATA\\F.TXT");
    EXPECT_TRUE(WholeWindow());
  }
}

TEST_F(TextViewerTest, FrameLegendAndRoles) {
  t.drive.WriteFile("DATA/F.TXT", Lines(1, 30));
  std::string roles;
  t.BeforeRead(0, [&] {
    auto check = [&](int column, int row, int last, ColorRole role) {
      if (!t.AllAttr(column, last, row, RoleByte(role)))
        roles += "(" + std::to_string(column) + "," + std::to_string(row) + ") ";
    };
    check(1, 1, 10, BarLabel);  // "  PATH >> "
    check(11, 1, 80, BarText);  // the path
    check(1, 2, 80, Normal);    // rules
    check(1, 24, 80, Normal);
    check(1, 3, 2, MenuKey);     // the text
    check(4, 25, 8, LegendKey);  // PgDn
    check(9, 25, 11, LegendText);
    check(12, 25, 22, LegendKey);  // Down Arrow
    check(23, 25, 34, LegendText);
    check(35, 25, 39, LegendKey);  // "  ESC"
    check(40, 25, 80, LegendText);
    if (t.RowBytes(2) != std::string(80, '\xC4')) roles += "rule 2 ";
    if (t.RowBytes(24) != std::string(80, '\xC4')) roles += "rule 24 ";
    if (t.con.CursorVisible()) roles += "cursor shown ";
  });
  View("F.TXT", {kEsc});
  EXPECT_EQ(roles, "");
}

// One bell a page at most, for 7 and for 135 (7 with the eighth bit).
TEST_F(TextViewerTest, AtMostOneBellAPage) {
  std::string bytes = "\x07\x87\x07\r\n";
  bytes += Lines(2, 21);
  bytes += "\x87\x07\r\n";
  t.drive.WriteFile("DATA/F.TXT", bytes);
  View("F.TXT", {kPgDn, kEsc});
  EXPECT_EQ(t.display.Bells().size(), 2u);
}

TEST_F(TextViewerTest, ReturnAtTheEndShowsTheFileAgain) {
  t.drive.WriteFile("DATA/F.TXT", Lines(1, 3));
  View("F.TXT", {"x", kReturn, kEsc});
  EXPECT_EQ(Window(1), Numbered(1, 3));
  EXPECT_EQ(Window(2), Numbered(1, 3));
  EXPECT_EQ(At(2, 25), kEndLegend);
}

// What cannot be opened: missing, a directory, a FIFO, a path over 80.
TEST_F(TextViewerTest, WhatCannotBeOpenedBeepsAndSaysSo) {
  t.drive.MakeDir("DATA/DIR.TXT");
  ASSERT_EQ(mkfifo(t.drive.HostPath("DATA/PIPE.TXT").c_str(), 0644), 0);
  const std::string deep =
      "C:\\AAAAAAAA.AAA\\BBBBBBBB.BBB\\CCCCCCCC.CCC\\DDDDDDDD.DDD\\EEEEEEEE.EEE\\ABCDEF\\";
  t.drive.WriteFile("AAAAAAAA.AAA/BBBBBBBB.BBB/CCCCCCCC.CCC/DDDDDDDD.DDD/EEEEEEEE.EEE/ABCDEF/LONGN",
                    "x");
  std::size_t bells = 0;
  for (const auto& [directory, name] :
       std::vector<std::pair<std::string, std::string>>{{"C:\\DATA\\", "GONE.TXT"},
                                                        {"C:\\DATA\\", "DIR.TXT"},
                                                        {"C:\\DATA\\", "PIPE.TXT"},
                                                        {deep, "LONGNAME.TXT"}}) {
    SCOPED_TRACE(name);
    t.ForgetSeen();
    t.keys.Add({"x"});
    ViewTextFile(t.P().m, t.P().frame, directory, name);
    EXPECT_EQ(At(0, 25), kCannotOpen);
    EXPECT_EQ(Window(0), Rows{});
    EXPECT_EQ(t.display.Bells().size(), ++bells);
    EXPECT_TRUE(WholeWindow());
  }
}

// The window is given back however the viewer is left, an end of the
// program in the middle of a page included.
TEST_F(TextViewerTest, TheWindowIsGivenBackOnEveryWayOut) {
  t.drive.WriteFile("DATA/F.TXT", Lines(1, 40));
  t.keys.Add({});
  EXPECT_THROW(ViewTextFile(t.P().m, t.P().frame, "C:\\DATA\\", "F.TXT"), ScriptExhausted);
  EXPECT_TRUE(WholeWindow());
}

// A file service whose text reads fail after a number of bytes.
class FailingReads : public HostFileService {
 public:
  FailingReads(DriveTable table, int goodBytes) : HostFileService(std::move(table)), left_(goodBytes) {}
  bool ReadTextByte(FileHandle file, std::uint8_t& byte) override {
    if (left_-- <= 0) return Fail(DosError::ReadFault, "a bad sector");
    return HostFileService::ReadTextByte(file, byte);
  }

 private:
  int left_;
};

// A read failure part way is no end of the file: a beep and its own words.
TEST_F(TextViewerTest, AReadFailureIsNotTheEndOfTheFile) {
  t.drive.WriteFile("DATA/F.TXT", Lines(1, 10));
  FailingReads fs(t.drive.Table(), 12);  // "L1", "L2", "L3" and their line ends
  Machine m(fs, t.con, t.keys);
  FrameState frame;
  t.keys.Add({"x"});
  ViewTextFile(m, frame, "C:\\DATA\\", "F.TXT");
  EXPECT_EQ(t.keys.Remaining(), 0u);
  EXPECT_EQ(TrimRight(t.Row(3)), "L1");
  EXPECT_EQ(TrimRight(t.Row(5)), "L3");
  EXPECT_EQ(TrimRight(t.Row(6)), "");
  EXPECT_EQ(TrimRight(t.Row(25)), " Cannot read the rest of the file. Press any key to continue");
  EXPECT_EQ(t.display.Bells().size(), 1u);
}

// V on the directory screen views the highlighted file and comes back to
// the directory screen drawn whole.
TEST_F(TextViewerTest, VViewsTheHighlightedFileAndComesBack) {
  DialogRig r;
  if (!r.Usable()) GTEST_SKIP() << "no user extended attributes here";
  r.File("DATA/FIRST.TXT", {}, "first\r\n");
  r.File("DATA/SECOND.TXT", {}, "second\r\n");
  r.Open();
  r.Run({kDown, "v", kEsc, kEsc});
  EXPECT_EQ(TrimRight(r.t.Seen(2, 1)), "  PATH >> C:\\DATA\\SECOND.TXT");
  EXPECT_EQ(TrimRight(r.t.Seen(2, 3)), "second");
  EXPECT_EQ(TrimRight(r.t.Seen(3, 1)), "  PATH >> C:\\DATA\\");
  EXPECT_TRUE(r.Bar(6));
  EXPECT_EQ(r.t.Text(22, 41, 25), "F4/A=Archive Only(ON");
}

}  // namespace
}  // namespace gp::test
