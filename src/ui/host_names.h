#pragma once
// A file's host name shown beside its DOS name, wherever a field has room
// for more than the 8.3 name: turned into cells as the host's text is
// (HostTextCells), and cut with a mark where it does not fit.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/colors.h"

namespace gp {

class Screen;

// The last cell of a name that goes on beyond its field: ».
inline constexpr std::uint8_t kCutMark = 0xAF;
// Blanks between a DOS name or path and the host name after it.
inline constexpr int kBesideGap = 2;

// `cells` in at most `width` cells: when longer, the first width - 1 and
// the mark.
std::string CutWithMark(std::string cells, std::size_t width);

// The cells of `hostName` in at most `width` cells, cut with the mark.
std::string HostNameCells(std::string_view hostName, std::size_t width);

// `hostName` from `column` of `row` to the row's end (column 80) in the
// current colour, cut with the mark; nothing for an empty name or a column
// past the row. The cursor is left after the name.
void WriteHostNameToEnd(Screen& con, std::string_view hostName, int column, int row);

// ShowPathLine of `path`, with `hostName`, the host name of the file or
// directory the path ends in, after it in the path's colour where the line
// has room; an empty `hostName` draws exactly the line ShowPathLine draws.
void ShowPathLineWithName(Pen pen, std::string_view path, std::string_view hostName, int kind, int row);

}  // namespace gp
