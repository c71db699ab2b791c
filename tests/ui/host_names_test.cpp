#include "ui/host_names.h"

#include <gtest/gtest.h>

#include <string>

namespace gp {
namespace {

TEST(HostNames, ANameLongerThanItsFieldEndsInTheMark) {
  const std::string mark(1, static_cast<char>(kCutMark));
  struct Case {
    std::string cells;
    std::size_t width;
    std::string shown;
  } cases[] = {
      {"abc", 5, "abc"}, {"abcde", 5, "abcde"}, {"abcdef", 5, "abcd" + mark},
      {"abc", 1, mark},  {"abc", 0, ""},        {"", 3, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CutWithMark(c.cells, c.width), c.shown) << c.cells << " in " << c.width;
  // The mark comes after the cells are made: a character of several bytes
  // counts as one.
  EXPECT_EQ(HostNameCells("r\xc3\xa9sum\xc3\xa9.txt", 6), "r\x82sum" + mark);
}

}  // namespace
}  // namespace gp
