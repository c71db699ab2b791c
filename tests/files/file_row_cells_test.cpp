/*
 * Checks the fixed-width texts for the name, date and time columns of a file row, where a wrong
 * width would shift the columns after it.
 */
#include "files/file_row_cells.h"

#include <gtest/gtest.h>

#include "files/file_list_fixture.h"

namespace gp {
namespace {

using test::Packed;

TEST(FileRowCells, Names) {
  struct Case {
    const char* name;
    const char* cell;
  };
  // One blank, 8 for the base and 4 for the dot and extension, set to the right, make 13. The
  // empty name fills the cell too.
  const Case cases[] = {
      {"A.B", " A         .B"},
      {"README", " README      "},
      {"AUTOEXEC.BAT", " AUTOEXEC.BAT"},
      {"X.C", " X         .C"},
      {"BAD\nNAME.T\rX", " BAD?NAME.T?X"},  // control bytes cannot move the
                                            // cursor
      {"", "             "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NameCell(c.name), c.cell) << "name " << c.name;
    EXPECT_EQ(NameCell(c.name).size(), 13u);
  }
}

TEST(FileRowCells, DatesAndTimes) {
  struct Case {
    PackedTime time;
    const char* date;
    const char* clock;
  };
  // Day, minute and year are padded with a blank, not a zero, so 2001 ends in " 1". Seconds are
  // dropped: 23:59:58 stays 11:59p.
  const Case cases[] = {
      {Packed(1989, 12, 5, 12, 0), "  12- 5-89", "    12: 0a"},
      {Packed(1990, 1, 31, 13, 7), "   1-31-90", "     1: 7p"},
      {Packed(2001, 7, 4, 0, 5), "   7- 4- 1", "     0: 5a"},
      {Packed(2001, 7, 4, 23, 59, 58), "   7- 4- 1", "    11:59p"},
      {Packed(1999, 10, 10, 12, 30), "  10-10-99", "    12:30a"},
      {Packed(2044, 2, 29, 1, 2), "   2-29-44", "     1: 2a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DateCell(c.time), c.date) << c.date;
    EXPECT_EQ(TimeCell(c.time), c.clock) << c.clock;
  }
}

}  // namespace
}  // namespace gp
