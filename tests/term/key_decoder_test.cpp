/*
 * Checks which PC keys come out of a terminal's bytes and curses codes, and how long the decoder
 * waits for more input. A scripted input takes the place of the terminal and plays silence as gaps
 * between bursts, so no test spends real time waiting. Most cases decode a whole script into a
 * list of keys and compare it as text with the expected list; the last test drives the decoder by
 * hand to see the waits themselves.
 */
#include "term/key_decoder.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace gp {
namespace {

// A terminal's input as a queue of bursts: within a burst inputs follow at
// once; between bursts any wait (other than a blocking one) finds nothing.
struct FakeInput {
  std::deque<std::deque<int>> bursts;
  std::vector<int> waits;
  int operator()(int waitMs) {
    waits.push_back(waitMs);
    // An emptied burst stands for one silence. For ESC, then "a" in a second burst, the timed wait
    // after ESC drops the empty burst and finds nothing, so ESC stands alone; the next blocking
    // wait gets the "a".
    while (!bursts.empty() && bursts.front().empty()) {
      // A negative wait, or one of 1000000 ms and more, counts as blocking and passes straight on
      // to the next burst.
      if (waitMs >= 0 && waitMs < 1000000) {
        bursts.pop_front();
        return kNoInput;
      }
      bursts.pop_front();
    }
    if (bursts.empty()) return kNoInput;
    int v = bursts.front().front();
    bursts.front().pop_front();
    return v;
  }
};

std::deque<int> Bytes(std::string_view s) {
  std::deque<int> out;
  // The cast keeps bytes above 0x7F positive, as 0xC3 would turn negative where char is signed.
  for (char c : s) out.push_back(static_cast<unsigned char>(c));
  return out;
}

// Decodes everything in the bursts, blocking for the first input of each key.
std::vector<PcKey> DecodeAll(std::deque<std::deque<int>> bursts, int* resizes = nullptr) {
  FakeInput in{std::move(bursts), {}};
  InputReader read = [&in](int w) { return in(w); };
  KeyDecoder decoder(25);
  std::vector<PcKey> keys;
  // The bound ends the loop even if the decoder never reports NoInput, so such a failure shows as
  // wrong keys and not as a hang.
  for (int guard = 0; guard < 100; ++guard) {
    Decoded d = decoder.Next(read, -1);
    if (d.kind == Decoded::Kind::NoInput) break;
    if (d.kind == Decoded::Kind::Key) keys.push_back(d.key);
    if (d.kind == Decoded::Kind::Resize && resizes) ++*resizes;
  }
  return keys;
}

constexpr PcKey P(int c) { return PcKey{static_cast<std::uint8_t>(c), false}; }
constexpr PcKey X(int c) { return PcKey{static_cast<std::uint8_t>(c), true}; }

// P('a') and X(80) become "p97 x80 ", so a failed comparison prints readable keys, and their order
// and number count too.
std::string Show(const std::vector<PcKey>& keys) {
  std::string s;
  for (PcKey k : keys) {
    s.push_back(k.extended ? 'x' : 'p');
    s.append(std::to_string(k.code));
    s.push_back(' ');
  }
  return s;
}

// The function keys form three runs, tested at their ends: F(1) to F(10) are 59 to 68, F(11) and
// F(12) are 133 and 134, and F(13) to F(22) are 84 to 93. Codes without a PC key give nullopt.
TEST(KeyDecoder, CursesKeysToPcCodes) {
  struct Case {
    int curses;
    std::optional<PcKey> pc;
  } cases[] = {
      {termkey::F(1), X(59)},         {termkey::F(10), X(68)},
      {termkey::F(11), X(133)},       {termkey::F(12), X(134)},
      {termkey::F(13), X(84)},        {termkey::F(22), X(93)},
      {termkey::Home, X(71)},         {termkey::Up, X(72)},
      {termkey::PgUp, X(73)},         {termkey::Left, X(75)},
      {termkey::Right, X(77)},        {termkey::End, X(79)},
      {termkey::Down, X(80)},         {termkey::PgDn, X(81)},
      {termkey::Ins, X(82)},          {termkey::Del, X(83)},
      {termkey::Find, X(71)},         {termkey::Select, X(79)},
      {termkey::KeypadA1, X(71)},     {termkey::KeypadC3, X(81)},
      {termkey::Backspace, P(8)},     {termkey::Enter, P(13)},
      {termkey::BackTab, X(15)},      {termkey::F(0), std::nullopt},
      {termkey::F(30), std::nullopt}, {termkey::Resize, std::nullopt},
      {0777, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(CursesKeyToPc(c.curses), c.pc) << "curses " << c.curses;
}

// Some literals are split because a hex escape takes in every hex digit after it: "\x1b" followed
// directly by "1" would be read as a single escape.
TEST(KeyDecoder, BytesAndSequences) {
  struct Case {
    const char* name;
    // Each inner list is one burst, so a second one means silence in between: ESC [ 1, silence,
    // then "A" loses the sequence and gives a plain 'A'.
    std::deque<std::deque<int>> input;
    // Where input is dropped, a letter after it shows that decoding picks up again at once. The
    // overlong case sends C0 AF, a two-byte form of '/', and expects only the 'e'.
    std::vector<PcKey> keys;
  } cases[] = {
      {"letters stay as typed", {Bytes("aZ;")}, {P('a'), P('Z'), P(';')}},
      {"controls", {Bytes("\x03\x13\x11\x1a\r\t")}, {P(3), P(19), P(17), P(26), P(13), P(9)}},
      {"backspace 127 and 8", {Bytes("\x7f\x08")}, {P(8), P(8)}},
      {"NUL is dropped", {{0, 'a'}}, {P('a')}},
      {"lone ESC", {Bytes("\x1b"), Bytes("a")}, {P(27), P('a')}},
      {"ESC ESC", {Bytes("\x1b\x1b")}, {P(27), P(27)}},
      {"Alt-1 and Alt-0",
       {Bytes("\x1b"
              "1"),
        Bytes("\x1b"
              "0")},
       {X(59), X(68)}},
      {"CSI arrows", {Bytes("\x1b[A\x1b[B\x1b[C\x1b[D")}, {X(72), X(80), X(77), X(75)}},
      {"Home and End twins",
       {Bytes("\x1b[1~\x1b[7~\x1b[H\x1bOH\x1b[4~\x1b[8~\x1b[F\x1bOF")},
       {X(71), X(71), X(71), X(71), X(79), X(79), X(79), X(79)}},
      {"editing keys", {Bytes("\x1b[2~\x1b[3~\x1b[5~\x1b[6~")}, {X(82), X(83), X(73), X(81)}},
      {"function keys", {Bytes("\x1bOP\x1b[15~\x1b[21~\x1b[[A")}, {X(59), X(63), X(68), X(59)}},
      {"unknown sequence dropped whole",
       {Bytes("\x1b[1;5A"
              "x")},
       {P('x')}},
      {"unknown SS3 dropped",
       {Bytes("\x1bOz"
              "y")},
       {P('y')}},
      {"Alt-letter dropped",
       {Bytes("\x1bq"
              "w")},
       {P('w')}},
      {"sequence cut by silence", {Bytes("\x1b[1"), Bytes("A")}, {P('A')}},
      {"sequence cut by a control", {Bytes("\x1b[1\r")}, {P(13)}},
      {"curses key after ESC", {{27, termkey::Up}}, {P(27), X(72)}},
      {"UTF-8 in code page 437", {Bytes("\xc3\xa9\xe2\x96\x91")}, {P(0x82), P(0xB0)}},
      {"UTF-8 outside it dropped",
       {Bytes("\xe2\x82\xac"
              "b")},
       {P('b')}},
      {"broken UTF-8 dropped",
       {Bytes("\xc3"
              "c\xff"
              "d")},
       {P('c'), P('d')}},
      {"overlong UTF-8 dropped",
       {Bytes("\xc0\xaf\xe0\x80\xa1"
              "e")},
       {P('e')}},
      {"curses keys", {{termkey::F(3), termkey::Down, termkey::Backspace, 0777}}, {X(61), X(80), P(8)}},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(DecodeAll(c.input)), Show(c.keys)) << c.name;
}

TEST(KeyDecoder, ResizeIsNoKeyEvenInsideASequence) {
  int resizes = 0;
  // The second resize falls between ESC [ and B, yet the sequence still gives Down, X(80), and
  // both resizes are reported.
  auto keys = DecodeAll({{'a', termkey::Resize, 27, '[', termkey::Resize, 'B'}}, &resizes);
  EXPECT_EQ(Show(keys), Show({P('a'), X(80)}));
  EXPECT_EQ(resizes, 2);
}

TEST(KeyDecoder, WaitsTheEscDelayOnlyAfterAnEscape) {
  FakeInput in{{Bytes("a\x1b")}, {}};
  InputReader read = [&in](int w) { return in(w); };
  KeyDecoder decoder(40);
  EXPECT_EQ(decoder.Next(read, 0).key, P('a'));
  EXPECT_EQ(decoder.Next(read, 0).key, P(27));
  // The two polls with 0 fetch 'a' and ESC; only the ESC leads to a wait of 40, the delay given to
  // the decoder. This is checked before the next call, which would add to the list.
  EXPECT_EQ(in.waits, (std::vector<int>{0, 0, 40}));
  EXPECT_EQ(decoder.Next(read, 0).kind, Decoded::Kind::NoInput);
}

}  // namespace
}  // namespace gp
