/*
 * Fixes the byte layout of the settings record by encoding and decoding in memory, with no file
 * involved. Seven patterns of 15 bytes fill offsets 0 to 104, and one byte each for CrtColor,
 * CopyImmediate and StartInTree follows at 105 to 107. Decoding a record and encoding it again
 * keeps the patterns and brings the switches to 0 or 1.
 */
#include <gtest/gtest.h>

#include <string>

#include "frame/settings_file.h"

namespace gp {
namespace {

using Record = std::array<std::uint8_t, kSettingsRecordSize>;

TEST(SettingsRecord, FieldsSitAtTheirOffsets) {
  Settings s;
  s.GlobalDeleteSpec[0] = "*.BAK          ";
  s.GlobalDeleteSpec[6] = "~*.*";  // short: padded with blanks
  s.CrtColor = false;
  s.CopyImmediate = true;
  s.StartInTree = false;
  Record r = EncodeSettings(s);
  EXPECT_EQ(std::string(r.begin(), r.begin() + 15), "*.BAK          ");
  EXPECT_EQ(std::string(r.begin() + 15, r.begin() + 30), std::string(15, ' '));
  // Pattern 6 starts at 6 x 15 = 90; its four characters are followed by eleven blanks.
  EXPECT_EQ(std::string(r.begin() + 90, r.begin() + 105), "~*.*           ");
  EXPECT_EQ(r[105], 0);
  EXPECT_EQ(r[106], 1);
  EXPECT_EQ(r[107], 0);

  Settings back = DecodeSettings(r);
  EXPECT_EQ(back.GlobalDeleteSpec[0], "*.BAK          ");
  EXPECT_EQ(back.GlobalDeleteSpec[6], "~*.*           ");
  EXPECT_FALSE(back.CrtColor);
  EXPECT_TRUE(back.CopyImmediate);
  EXPECT_FALSE(back.StartInTree);
}

TEST(SettingsRecord, AnyNonZeroSwitchByteIsOnAndIsWrittenBackAsOne) {
  Record r;
  r.fill(' ');
  r[105] = 2;
  r[106] = 0xFF;
  r[107] = 0x80;
  Settings s = DecodeSettings(r);
  EXPECT_TRUE(s.CrtColor);
  EXPECT_TRUE(s.CopyImmediate);
  EXPECT_TRUE(s.StartInTree);
  Record again = EncodeSettings(s);
  EXPECT_EQ(again[105], 1);
  EXPECT_EQ(again[106], 1);
  EXPECT_EQ(again[107], 1);
}

TEST(SettingsRecord, PatternBytesAreKeptAsTheyAre) {
  Record r;
  r.fill(' ');
  for (int i = 0; i < 105; ++i) r[i] = static_cast<std::uint8_t>('A' + i % 26);
  r[3] = 0;  // not a text terminator: the field is 15 bytes whatever they are
  Settings s = DecodeSettings(r);
  EXPECT_EQ(s.GlobalDeleteSpec[0].size(), 15u);
  Record again = EncodeSettings(s);
  // Only the pattern bytes are compared: the switch bytes were filled with blanks, which read as
  // on and come back as 1.
  EXPECT_TRUE(std::equal(r.begin(), r.begin() + 105, again.begin()));
}

TEST(SettingsRecord, DefaultsFollowTheStartMode) {
  struct Case {
    int mode;
    bool colour;
  } cases[] = {{0, false}, {1, true},  {2, false}, {3, true}, {4, true},
               {5, false}, {6, false}, {7, false}, {8, true}};
  // Only CrtColor follows the mode, through StartDisplayOf; the other fields have the same default
  // for each mode listed.
  for (const Case& c : cases) {
    Settings s = DefaultSettings(StartDisplayOf(c.mode));
    EXPECT_EQ(s.CrtColor, c.colour) << "mode " << c.mode;
    EXPECT_FALSE(s.CopyImmediate);
    EXPECT_TRUE(s.StartInTree);
    for (const std::string& pattern : s.GlobalDeleteSpec) EXPECT_EQ(pattern, std::string(15, ' '));
  }
}

}  // namespace
}  // namespace gp
