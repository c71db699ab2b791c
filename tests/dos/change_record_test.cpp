// The change record's bytes: both layouts read back as written.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "dos/change_record.h"

namespace gp {
namespace {

TEST(ChangeRecordFormat, BothLayoutsReadBackAsWritten) {
  ChangeRecord withBirth{1700000000, 1, 4096, "0x0", true, 81234, BirthTime{1690000000, 55}};
  ChangeRecord noBirth{-3, 999999999, 0, std::string(8, '\xAB'), true, 7, std::nullopt};
  ChangeRecord old{1700000000, 1, 4096, "0x20", false, 0, std::nullopt};
  for (const ChangeRecord* r : {&withBirth, &noBirth, &old}) {
    const std::string bytes = FormatChangeRecord(*r);
    EXPECT_EQ(bytes.size(), (r->identified ? 40u : 20u) + r->key.size());
    const std::optional<ChangeRecord> back = ParseChangeRecord(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->identified, r->identified);
    EXPECT_EQ(back->ino, r->ino);
    EXPECT_EQ(back->birth, r->birth);
    EXPECT_EQ(back->key, r->key);
    EXPECT_EQ(FormatChangeRecord(*back), bytes);
  }
  // Neither 29 to 40 bytes nor more than 48 is a record.
  EXPECT_FALSE(ParseChangeRecord(std::string(33, '\0')));
  EXPECT_FALSE(ParseChangeRecord(std::string(49, '\0')));
}

}  // namespace
}  // namespace gp
