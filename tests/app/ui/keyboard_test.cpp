/*
 * Feeds scripted keys to the three ways of reading the keyboard. ReadKeyCode keeps the extended
 * flag, WaitKeyUpper folds a key into one character, and PollEscape takes what is waiting without
 * blocking.
 */
#include "ui/keyboard.h"

#include <gtest/gtest.h>

#include "support/test_program.h"

namespace gp {
namespace {

TEST(Keyboard, ReadKeyCodeLowerCasesPlainLettersOnly) {
  test::TestProgram h;
  // Up has scan code 72, which is also the letter H. Lower-casing it would give 104, so the
  // extended flag has to be looked at first.
  h.keys.Add({"Aa;", Ext(key::Up), Ext('H'), Plain(0x80)});
  EXPECT_EQ(ReadKeyCode(h.p->m), Plain('a'));
  EXPECT_EQ(ReadKeyCode(h.p->m), Plain('a'));
  EXPECT_EQ(ReadKeyCode(h.p->m), Plain(';'));
  EXPECT_EQ(ReadKeyCode(h.p->m), Ext(72));
  EXPECT_EQ(ReadKeyCode(h.p->m), Ext('H'));  // a scan code is not a letter
  EXPECT_EQ(ReadKeyCode(h.p->m), Plain(0x80));
  EXPECT_GE(h.display.ShowCount(), 1);  // flushed before waiting
}

TEST(Keyboard, WaitKeyUpperConversions) {
  // The result has no extended flag, so Up (72) comes back as H and F10 (68) as D; a caller cannot
  // tell them from the letters.
  struct Case {
    PcKey key;
    char result;
  } cases[] = {
      {Plain('h'), 'H'}, {Plain('H'), 'H'}, {Ext(key::Up), 'H'}, {Ext(key::F10), 'D'},
      {Plain('1'), '1'}, {Plain(27), 27},   {Plain(13), 13},     {Ext(key::F1), ';'},
  };
  for (const Case& c : cases) {
    test::TestProgram h;
    h.keys.Add({c.key});
    EXPECT_EQ(WaitKeyUpper(h.p->m), c.result) << int(c.key.code);
  }
  test::TestProgram h;
  h.keys.Add({Plain(0), Plain(0), "q"});  // a code 0 is passed over
  EXPECT_EQ(WaitKeyUpper(h.p->m), 'Q');
}

TEST(Keyboard, PollEscape) {
  // A poll returns 0 when nothing waits. A plain ESC makes it look for a second key and return
  // that one instead, so ESC then y gives y in one poll. F1 is extended and leaves the ESC behind
  // it for the next poll.
  struct Case {
    const char* name;
    std::vector<PcKey> keys;
    std::vector<char> polls;
    std::size_t left;
  } cases[] = {
      {"nothing waiting", {}, {0, 0}, 0},
      {"lone ESC", {Plain(27)}, {27, 0}, 0},
      {"an extended key gives its scan code", {Ext(key::Left)}, {75, 0}, 0},
      {"F1 is never ESC", {Ext(key::F1), Plain(27)}, {59, 27}, 0},
      {"a plain key", {Plain('x')}, {'x'}, 0},
      {"ESC with a key behind it reads that key", {Plain(27), Plain('y')}, {'y'}, 0},
  };
  for (const Case& c : cases) {
    test::TestProgram h;
    h.keys = ScriptedKeys(c.keys);
    KeyboardText text(h.p->m);
    for (char expected : c.polls) EXPECT_EQ(text.PollEscape(), expected) << c.name;
    EXPECT_EQ(h.keys.Remaining(), c.left) << c.name;
  }
}

TEST(Keyboard, AnExhaustedScriptFailsInsteadOfWaiting) {
  test::TestProgram h;
  h.keys.Add({"a"});
  ReadKeyCode(h.p->m);
  EXPECT_THROW(ReadKeyCode(h.p->m), ScriptExhausted);
  EXPECT_THROW(WaitKeyUpper(h.p->m), ScriptExhausted);
  // Polling never waits, so an empty script is an ordinary 0 here and not an error.
  EXPECT_EQ(KeyboardText(h.p->m).PollEscape(), 0);
}

}  // namespace
}  // namespace gp
