/*
 * Checks the lookup from a key code to a command of the directory screen, and the table behind it.
 * The first test asks FindDirectoryCommand for each code with the extended flag off and on and
 * compares the command's descriptive text; the second walks the table for codes that appear twice.
 */
#include "files/directory_key_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ui/keyboard.h"

namespace gp {
namespace {

// The screen looks at the code alone, so ';' is F1, Alt-F10 (113) is q and
// Ctrl-Right (116) is t.
TEST(DirectoryKeyTable, CodesChooseCommandsWhateverTheExtendedFlag) {
  struct Case {
    std::uint8_t code;
    const char* what;
  };
  const Case cases[] = {
      {key::Up, "up one entry"},
      {key::CtrlE, "up one entry"},
      {key::CtrlX, "down one entry"},
      {key::Space, "tag, then down"},
      {key::CtrlR, "page up"},
      {key::CtrlC, "page down"},
      {';', "erase"},
      {'e', "erase"},
      {'<', "clear archive bit"},
      {'=', "change drive"},
      {'>', "toggle Archive Only"},
      {'a', "toggle Archive Only"},
      {'@', "execute the Global Delete Specification"},
      {113, "end the program"},
      {116, "tag or untag all"},
      {key::Esc, "back to the tree"},
      {'d', "back to the tree"},
      {key::F10, "back to the tree"},
  };
  for (const Case& c : cases) {
    for (bool extended : {false, true}) {
      const DirectoryCommand* command = FindDirectoryCommand(PcKey{c.code, extended});
      ASSERT_NE(command, nullptr) << "code " << int(c.code) << " extended " << extended;
      EXPECT_STREQ(command->what, c.what) << "code " << int(c.code) << " extended " << extended;
    }
  }
  // Codes without a command give a null pointer. 'T' is among them although 't' (116) is bound, so
  // the lookup does not fold case.
  for (std::uint8_t ignored : {std::uint8_t{'z'}, std::uint8_t{13}, std::uint8_t{0}, std::uint8_t{'T'}})
    EXPECT_EQ(FindDirectoryCommand(PcKey{ignored}), nullptr) << "code " << int(ignored);
}

TEST(DirectoryKeyTable, NoCodeIsTakenTwice) {
  std::set<int> seen;
  // The second member of insert's result is false when the code is already in the set, so a repeat
  // fails and names the later command.
  for (const DirectoryCommand& c : DirectoryKeyTable())
    for (std::uint8_t code : c.keys) EXPECT_TRUE(seen.insert(code).second) << c.what;
}

}  // namespace
}  // namespace gp
