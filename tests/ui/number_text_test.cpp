// Figures as the screens write them.

#include "ui/number_text.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace gp {
namespace {

// The first group may be shorter than three digits and has no comma before it. The last case is
// the largest 64-bit unsigned value.
TEST(GroupedDigits, ACommaEveryThreeDigits) {
  struct Case {
    std::uint64_t value;
    const char* text;
  };
  const Case cases[] = {{0, "0"},
                        {999, "999"},
                        {1000, "1,000"},
                        {123456, "123,456"},
                        {1234567, "1,234,567"},
                        {18446744073709551615u, "18,446,744,073,709,551,615"}};
  for (const Case& c : cases) EXPECT_EQ(GroupedDigits(c.value), c.text) << c.value;
}

// The directory screen's 4-character count box.
TEST(ShortCount, KeepsTheFourCharacterBox) {
  struct Case {
    std::int64_t count;
    const char* text;
  };
  // Units step by 1000 and the rest is cut off, not rounded: 32,768 gives 32K and 999,999 gives
  // 999K. Short results are padded on the left, and a negative count shows as 0.
  const Case cases[] = {{0, "   0"},       {7, "   7"},         {9999, "9999"},
                        {10'000, " 10K"},  {32'768, " 32K"},    {100'000, "100K"},
                        {999'999, "999K"}, {1'000'000, "  1M"}, {2'147'483'647, "  2G"},
                        {-3, "   0"}};
  for (const Case& c : cases) EXPECT_EQ(ShortCount(c.count, 4), c.text) << "count " << c.count;
}

// The unit follows the size of the number, not the room left: 1,000,000 in 5 columns becomes 1M,
// although 1000K would fit. In 7 columns the same number fits and is written out in full.
TEST(ShortCount, ShowsTheNumberWhileItFitsThenItsShortForm) {
  struct Case {
    std::int64_t count;
    std::size_t width;
    const char* want;
  };
  const Case cases[] = {
      {0, 5, "    0"},
      {99'999, 5, "99999"},
      {100'000, 5, " 100K"},
      {999'999, 5, " 999K"},
      {1'000'000, 5, "   1M"},
      {2'500'000, 5, "   2M"},
      {40'000'000'000, 5, "  40G"},
      {-3, 5, "    0"},
      {999, 3, "999"},
      {1'000, 3, " 1K"},
      {1'400, 3, " 1K"},
      {99'999, 3, "99K"},
      {9'999'999, 4, "  9M"},
      {1'000'000, 7, "1000000"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShortCount(c.count, c.width), c.want) << c.count << " in " << c.width;
}

}  // namespace
}  // namespace gp
