// Started with /D, the program opens the directory screen of the start
// directory before it draws the tree, and keeps that as the saved setting.

#include <gtest/gtest.h>

#include "app/program.h"
#include "app/startup.h"
#include "files/dir_fixture.h"
#include "support/test_program.h"
#include "ui/keyboard.h"

namespace gp {
namespace {

TEST(DirectoryFirst, SlashDOpensTheDirectoryScreenFirst) {
  test::TestProgram h;
  if (!h.drive.SupportsXattrs()) GTEST_SKIP() << "no user extended attributes here";
  test::MakeFile(h.drive, "NEW.TXT", test::Utc(2001, 2, 3, 4, 5));
  // No keys: the first read, inside the directory screen, ends the script.
  EXPECT_THROW(RunProgram(*h.p, {"/D"}), ScriptExhausted);
  EXPECT_EQ(h.Text(1, 13, 1), "  PATH >> C:\\");
  EXPECT_EQ(h.Text(35, 46, 5), "NEW     .TXT");
  EXPECT_EQ(h.Text(1, 11, 22), " SPACE BAR ");
  EXPECT_FALSE(h.p->frame.settings.StartInTree);
  EXPECT_FALSE(h.p->tree.OpenDirectoryFirst);
}

TEST(DirectoryFirst, EscapeLeadsToTheTreeAndItStaysThere) {
  test::TestProgram h;
  if (!h.drive.SupportsXattrs()) GTEST_SKIP() << "no user extended attributes here";
  test::MakeFile(h.drive, "NEW.TXT", test::Utc(2001, 2, 3, 4, 5));
  h.keys.Add({Plain(key::Esc)});
  EXPECT_THROW(RunProgram(*h.p, {"/d"}), ScriptExhausted);
  EXPECT_EQ(h.Text(1, 14, 1), "Directory Tree");  // back on the tree, not reopened
}

}  // namespace
}  // namespace gp
