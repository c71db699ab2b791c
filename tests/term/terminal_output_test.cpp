#include "term/terminal_output.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace gp {
namespace {

// The strings of an ANSI terminal, as xterm's terminfo entry has them.
TerminalStrings Ansi() {
  TerminalStrings s;
  s.cup = [](int row, int col) {
    return "\033[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
  };
  s.cuf = [](int n) { return "\033[" + std::to_string(n) + "C"; };
  s.rep = [](char c, int n) { return std::string(1, c) + "\033[" + std::to_string(n - 1) + "b"; };
  s.cuf1 = "\033[C";
  s.sgr0 = "\033(B\033[m";
  s.bold = "\033[1m";
  s.blink = "\033[5m";
  s.reverse = "\033[7m";
  s.setaf = [](int c) { return "\033[" + std::to_string(c < 8 ? 30 + c : 82 + c) + "m"; };
  s.setab = [](int c) { return "\033[" + std::to_string(c < 8 ? 40 + c : 92 + c) + "m"; };
  return s;
}

const TermLook kWhiteOnBlue{15, 4};
const TermLook kGreyOnBlue{7, 4};
const TermLook kWhiteOnRed{15, 1};

TEST(TerminalOutput, OneAttributeSequencePerChangeAndTheShortestMove) {
  TerminalOutput out(Ansi());
  out.MoveTo(34, 5);
  out.Put(kWhiteOnBlue, "A", 80);
  out.Put(kWhiteOnBlue, "B", 80);
  out.MoveTo(38, 5);  // two cells over: the forward step by count is shorter
  out.Put(kWhiteOnRed, "C", 80);
  out.MoveTo(40, 5);  // one cell over
  out.Put(TermLook{15, 1, true}, "D", 80);
  out.Put(kGreyOnBlue, "E", 80);  // bold off: a reset, then the colours
  out.MoveTo(1, 6);
  out.Put(kGreyOnBlue, "F", 80);
  EXPECT_EQ(out.Take(),
            "\033[5;34H\033(B\033[0;97;44mAB\033[2C\033[41mC\033[C\033[1mD"
            "\033(B\033[0;37;44mE\033[6;1HF");
  EXPECT_EQ(out.Take(), "");
}

TEST(TerminalOutput, PastTheLastColumnAndAfterOthersWroteTheStateIsUnknown) {
  TerminalOutput out(Ansi());
  out.MoveTo(80, 1);
  out.Put(kGreyOnBlue, "x", 80);
  out.MoveTo(1, 2);  // where a wrap would have gone: addressed all the same
  out.Put(kGreyOnBlue, "y", 80);
  out.Forget();
  out.MoveTo(2, 2);
  out.Put(kGreyOnBlue, "z", 80);
  EXPECT_EQ(out.Take(), "\033[1;80H\033(B\033[0;37;44mx\033[2;1Hy\033[2;2H\033(B\033[0;37;44mz");
}

// A run of one character goes out as a repeat where that is shorter: never
// one that reaches the last column, nor of a glyph that is not plain ASCII,
// nor across a move or a change of look.
TEST(TerminalOutput, LongRunsOfOneCharacterAreRepeated) {
  auto run = [](TerminalOutput& out, std::string_view glyph, int n, const TermLook& look) {
    for (int i = 0; i < n; ++i) out.Put(look, glyph, 80);
  };
  TerminalOutput out(Ansi());
  out.MoveTo(1, 1);
  run(out, " ", 5, kGreyOnBlue);  // as long as its repeat: written out
  out.Put(kGreyOnBlue, "x", 80);
  run(out, " ", 9, kGreyOnBlue);
  run(out, " ", 3, kWhiteOnRed);  // another look ends the run
  out.MoveTo(30, 1);
  run(out, "-", 7, kWhiteOnRed);
  out.MoveTo(40, 1);
  run(out, "\xe2\x95\x90", 7, kWhiteOnRed);  // a box glyph in UTF-8
  out.MoveTo(70, 1);
  run(out, "=", 11, kWhiteOnRed);  // up to the last column
  std::string boxes;
  for (int i = 0; i < 7; ++i) boxes += "\xe2\x95\x90";
  EXPECT_EQ(out.Take(),
            "\033[1;1H\033(B\033[0;37;44m     x \033[8b\033[97;41m   \033[11C-\033[6b\033[3C" + boxes +
                "\033[23C=\033[9b=");

  TerminalStrings plain = Ansi();
  plain.rep = nullptr;
  TerminalOutput without(std::move(plain));
  without.MoveTo(1, 1);
  run(without, " ", 9, kGreyOnBlue);
  EXPECT_EQ(without.Take(), "\033[1;1H\033(B\033[0;37;44m         ");
}

TEST(TerminalOutput, WithoutColoursOnlyTheModes) {
  TerminalStrings s = Ansi();
  s.setaf = nullptr;
  s.setab = nullptr;
  s.cuf = nullptr;
  TerminalOutput out(std::move(s));
  out.MoveTo(1, 1);
  out.Put(TermLook{-1, -1, false, false, true}, "r", 80);
  out.MoveTo(3, 1);  // a single step, where no step by count is known
  out.Put(TermLook{}, "n", 80);
  EXPECT_EQ(out.Take(), "\033[1;1H\033(B\033[0;7mr\033[C\033(B\033[mn");
}

// The last cell of a terminal that wraps as soon as it is written: with the
// margins off where it can turn them off, else written a column to the left
// with the glyph before it inserted in front; nothing where it can do
// neither. The state afterwards is known only where the insert left it.
TEST(TerminalOutput, TheLastCellOfATerminalThatWrapsAtOnce) {
  struct Case {
    const char* what;
    std::string marginsOff, marginsOn, insertStart, insertEnd;
    bool written;
    std::string sent;
  };
  const std::string look = "\033(B\033[0;37;44m";
  const Case cases[] = {
      {"margins", "\033[?7l", "\033[?7h", "\033[4h", "\033[4l", true,
       "\033[25;80H" + look + "\033[?7lZ\033[?7h\033[1;1Hn"},
      {"insert mode", "", "", "\033[4h", "\033[4l", true,
       "\033[25;79H" + look + "Z\033[25;79H\033[97;41m\033[4hY\033[4l\033[1;1H\033[37;44mn"},
      {"insert one", "", "", "\033[@", "", true,
       "\033[25;79H" + look + "Z\033[25;79H\033[97;41m\033[@Y\033[1;1H\033[37;44mn"},
      {"neither", "", "", "", "", false, "\033[1;1H" + look + "n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TerminalStrings s = Ansi();
    s.marginsOff = c.marginsOff;
    s.marginsOn = c.marginsOn;
    s.insertStart = c.insertStart;
    s.insertEnd = c.insertEnd;
    TerminalOutput out(std::move(s));
    EXPECT_EQ(out.PutLastCell(kGreyOnBlue, "Z", kWhiteOnRed, "Y", 80, 25), c.written);
    out.MoveTo(1, 1);
    out.Put(kGreyOnBlue, "n", 80);
    EXPECT_EQ(out.Take(), c.sent);
  }
}

// A clear resets the look first, so that the blanks are in the terminal's
// own colours, and leaves the cursor and look to be set again.
TEST(TerminalOutput, AClearResetsTheLookAndForgetsTheCursor) {
  TerminalStrings s = Ansi();
  s.clear = "\033[H\033[2J";
  TerminalOutput out(std::move(s));
  out.MoveTo(5, 5);
  out.Put(kWhiteOnRed, "a", 80);
  out.Clear();
  out.MoveTo(6, 5);
  out.Put(kWhiteOnRed, "b", 80);
  EXPECT_EQ(out.Take(),
            "\033[5;5H\033(B\033[0;97;41ma\033(B\033[m\033[H\033[2J\033[5;6H\033(B\033[0;97;41mb");
}

}  // namespace
}  // namespace gp
