#pragma once
// The full path of a file of the list, for the commands that act on one by
// its path (rename, view).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace gp {

// Longest path a command acts on.
inline constexpr std::size_t kMaxFilePath = 80;

// `name` in `directory` (a path ending in a backslash); none when the path
// would be longer than kMaxFilePath or the directory has lost its closing
// backslash (a path cut at its limit). Such a path is refused, never cut: a
// cut path can name another file.
std::optional<std::string> FilePathIn(std::string_view directory, std::string_view name);

}  // namespace gp
