/*
 * Converts between host seconds since 1970 and packed DOS date and time, in both directions, with
 * the limits of the DOS range, invalid fields and the local zone. The zone is state of the whole
 * process, so the fixture sets it to UTC around each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "dos/dos_time.h"

namespace gp {
namespace {

// ctest sets TZ=UTC; make sure a direct run of the binary agrees.
class DosTime : public ::testing::Test {
 protected:
  void SetUp() override { UseUtc(); }
  // Needed after FollowsTheLocalZone, which leaves another zone set.
  void TearDown() override { UseUtc(); }
  static void UseUtc() {
    setenv("TZ", "UTC", 1);
    // Makes the C library read the changed TZ; without it a zone already loaded could stay in use.
    tzset();
  }
};

TEST_F(DosTime, PacksLocalTimeWithEvenSeconds) {
  struct Case {
    std::int64_t host;
    PackedTime packed;
  } cases[] = {
      {315532800, kDosEpoch},                                 // 1980-01-01 00:00:00
      {0, kDosEpoch},                                         // 1970: floored
      {-86400, kDosEpoch},                                    // 1969: floored
      {315532799, kDosEpoch},                                 // one second before 1980
      {1700000001, PackDosFields(2023, 11, 14, 22, 13, 20)},  // 22:13:21 rounds down
      {951782400, PackDosFields(2000, 2, 29, 0, 0, 0)},       // leap day
  };
  for (const Case& c : cases) EXPECT_EQ(PackDosTime(c.host), c.packed) << c.host;
  // Spells out the layout: 2023 - 1980 = 43 from bit 25, then month, day, hour and minute, and 20
  // seconds stored as 10 two-second steps.
  EXPECT_EQ(PackDosFields(2023, 11, 14, 22, 13, 20),
            (43u << 25 | 11u << 21 | 14u << 16 | 22u << 11 | 13u << 5 | 10u));
  // Seven bits of year end at 1980 + 127 = 2107, so later times stop at the last value, whose
  // seconds can be no more than 58.
  EXPECT_EQ(PackDosTime(5000000000), PackDosFields(2107, 12, 31, 23, 59, 58));  // past 2107
}

TEST_F(DosTime, UnpacksToHostTimeAndBack) {
  std::int64_t t = 0;
  ASSERT_TRUE(UnpackDosTime(PackDosFields(2023, 11, 14, 22, 13, 20), t));
  EXPECT_EQ(t, 1700000000);
  ASSERT_TRUE(UnpackDosTime(kDosEpoch, t));
  EXPECT_EQ(t, 315532800);
  for (std::int64_t host : {315532800LL, 1000000000LL, 1234567890LL, 4102444800LL}) {
    ASSERT_TRUE(UnpackDosTime(PackDosTime(host), t));
    EXPECT_EQ(t, host - host % 2) << host;
  }
  // Not dates: month 0, month 13, day 0, 30 February, hour 24, minute 60.
  for (PackedTime bad : {PackedTime{0}, PackDosFields(1990, 13, 1, 0, 0, 0),
                         PackDosFields(1990, 1, 0, 0, 0, 0), PackDosFields(1990, 2, 30, 0, 0, 0),
                         PackDosFields(1990, 1, 1, 24, 0, 0), PackDosFields(1990, 1, 1, 0, 60, 0)}) {
    // These values fit their bit fields, such as month 13 in four bits, so packing keeps them and
    // unpacking has to refuse them.
    EXPECT_FALSE(UnpackDosTime(bad, t)) << std::hex << bad;
  }
}

TEST_F(DosTime, FollowsTheLocalZone) {
  // In a POSIX zone string the sign counts westward, so CET-1 is one hour ahead of UTC, without
  // summer time: 22:13:20 becomes 23:13:20.
  setenv("TZ", "CET-1", 1);
  tzset();
  EXPECT_EQ(PackDosTime(1700000000), PackDosFields(2023, 11, 14, 23, 13, 20));
  std::int64_t t = 0;
  ASSERT_TRUE(UnpackDosTime(PackDosFields(2023, 11, 14, 23, 13, 20), t));
  EXPECT_EQ(t, 1700000000);
}

}  // namespace
}  // namespace gp
