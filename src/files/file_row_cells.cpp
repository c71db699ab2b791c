/*
 * Formats the name, date and time cells of a list row as blank-padded text, cutting a name down to
 * its column.
 */
#include "files/file_row_cells.h"

#include "files/file_list.h"

namespace gp {

namespace {

std::string Num(unsigned value, std::size_t width) {
  return RightAligned(std::to_string(value), width);
}

}  // namespace

std::string NameCell(std::string_view name) {
  std::string safe(name.substr(0, kNameLength));
  for (char& c : safe) {
    // Where plain char is signed, bytes from 0x80 up would be negative and turn into '?' without
    // this cast.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20) c = '?';
  }
  // The first dot splits the name: "A.B.C" gives base "A" and extension ".B.C".
  const std::size_t dot = safe.find('.');
  std::string base = safe.substr(0, dot);
  std::string ext = dot == std::string::npos ? std::string() : safe.substr(dot);
  if (base.size() > 8) base.resize(8);
  if (ext.size() > 4) ext.resize(4);
  std::string cell = " " + base + std::string(8 - base.size(), ' ');
  cell += RightAligned(ext, 4);
  return cell;
}

std::string DateCell(PackedTime time) {
  // The date is the upper 16 bits: 0x1285 gives year 1989, month 4, day 5, shown as "   4- 5-89".
  const unsigned date = time >> 16;
  const unsigned year = 1980 + ((date >> 9) & 0x7F);
  const unsigned month = (date >> 5) & 0x0F;
  const unsigned day = date & 0x1F;
  return Num(month, 4) + "-" + Num(day, 2) + "-" + Num(year % 100, 2);
}

std::string TimeCell(PackedTime time) {
  unsigned hour = (time >> 11) & 0x1F;
  const unsigned minute = (time >> 5) & 0x3F;
  char letter = 'a';
  if (hour > 12) {
    hour -= 12;
    letter = 'p';
  }
  return Num(hour, 6) + ":" + Num(minute, 2) + letter;
}

}  // namespace gp
