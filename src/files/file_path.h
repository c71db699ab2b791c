#pragma once
// The full path of a file of the list, for the commands that act on one by
// its path (rename, view).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace gp {

// `name` in `directory` (a path ending in a backslash), whatever its
// length; none when the directory is no such path (it has lost its closing
// backslash): `name` would then be joined to another directory's name.
std::optional<std::string> FilePathIn(std::string_view directory, std::string_view name);

}  // namespace gp
