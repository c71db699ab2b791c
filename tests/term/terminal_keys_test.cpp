// The terminal's key source over a scripted terminal: keys typed while the
// request to enlarge the terminal hides the screen never reach the program,
// and a change of size is never a key.

#include "term/terminal_keys.h"

#include <gtest/gtest.h>

#include <chrono>

#include "term/headless_terminal.h"
#include "term/key_decoder.h"
#include "term/scripted_keys.h"

namespace gp {
namespace {

constexpr PcKey P(int c) { return PcKey{static_cast<std::uint8_t>(c), false}; }
constexpr PcKey X(int c) { return PcKey{static_cast<std::uint8_t>(c), true}; }

TEST(TerminalKeys, KeysUnderTheEnlargeNoticeAreDropped) {
  // The program waits for a key at every step, so each burst is read as it
  // comes: RETURN (open a directory), e + RETURN (erase), Alt-1 and an arrow,
  // all typed while the terminal is 80 x 24.
  HeadlessTerminal term;
  term.ResizeTo(80, 24).Later().Type("\r").Later().Type("e\r").Later();
  term.Type(
          "\x1b"
          "1")
      .Later()
      .Input(termkey::Down)
      .Later()
      .ResizeTo(80, 25)
      .Later()
      .Type("q");
  TerminalKeys keys(term);
  EXPECT_EQ(keys.ReadKey(), P('q'));
  EXPECT_EQ(term.Repaints(), 2);
  EXPECT_FALSE(term.TooSmall());
  EXPECT_THROW(keys.ReadKey(), ScriptExhausted);
}

TEST(TerminalKeys, PollingUnderTheNoticeFindsNoKey) {
  // A batch polls for ESC between files: an ESC under the notice must not
  // stop it, and one after the screen is back must.
  HeadlessTerminal term;
  term.ResizeTo(40, 25).Later().Type("\x1b").Later().ResizeTo(80, 25).Later().Type("\x1b");
  TerminalKeys keys(term);
  EXPECT_FALSE(keys.KeyWaiting());  // the shrink: the notice shows
  EXPECT_TRUE(term.TooSmall());
  for (int poll = 0; poll < 3 && term.TooSmall(); ++poll) EXPECT_FALSE(keys.KeyWaiting());
  EXPECT_FALSE(term.TooSmall());
  EXPECT_TRUE(keys.KeyWaiting());
  EXPECT_EQ(keys.ReadKey(), P(27));
}

TEST(TerminalKeys, AnEmptyLookHoldsForAMoment) {
  // A batch glances for ESC between its files: a look that found nothing
  // is not made again at once, and a key typed meanwhile is found by the
  // first look after the moment.
  HeadlessTerminal term;
  term.Later().Type("\x1b");
  auto now = std::chrono::steady_clock::time_point{std::chrono::hours(1)};
  TerminalKeys keys(term, [&] { return now; });
  EXPECT_TRUE(keys.WorthLooking());
  EXPECT_FALSE(keys.KeyWaiting());
  EXPECT_FALSE(keys.WorthLooking());
  now += TerminalKeys::kGlanceHolds - std::chrono::milliseconds(1);
  EXPECT_FALSE(keys.WorthLooking());
  now += std::chrono::milliseconds(1);
  EXPECT_TRUE(keys.WorthLooking());
  EXPECT_TRUE(keys.KeyWaiting());
  EXPECT_TRUE(keys.WorthLooking());  // the key found waits to be read
  EXPECT_EQ(keys.ReadKey(), P(27));
}

TEST(TerminalKeys, WhatWasTypedBeforeTheScreenCameBackIsThrownAway) {
  // The notice showed while the program was busy (a long file being copied);
  // meanwhile the user typed ESC and F1 and enlarged the terminal. curses
  // reports the change of size before the keys, but they were typed unseen.
  HeadlessTerminal term;
  term.ResizeTo(80, 24).Later();
  term.Type("\x1b").Input(termkey::F(1)).ResizeTo(80, 25).Type("\x1b").Later().Type("x");
  TerminalKeys keys(term);
  EXPECT_FALSE(keys.KeyWaiting());
  EXPECT_TRUE(term.TooSmall());
  EXPECT_EQ(keys.ReadKey(), P('x'));
  EXPECT_EQ(term.Discards(), 1);
}

TEST(TerminalKeys, ChangesOfSizeThatKeepTheScreenKeepTheKeys) {
  HeadlessTerminal term(100, 30);
  term.ResizeTo(90, 28)
      .Type("a")
      .Input(termkey::Resize)
      .Type("\x1b[A")
      .ResizeTo(80, 25)
      .Type(
          "\x1b"
          "0");
  TerminalKeys keys(term);
  EXPECT_EQ(keys.ReadKey(), P('a'));
  EXPECT_EQ(keys.ReadKey(), X(72));
  EXPECT_EQ(keys.ReadKey(), X(68));  // Alt-0 is F10
  EXPECT_EQ(term.Repaints(), 3);
  EXPECT_EQ(term.Discards(), 0);
}

}  // namespace
}  // namespace gp
