/*
 * Joins directory and name by plain concatenation; the name itself is not checked.
 */
#include "files/file_path.h"

namespace gp {

std::optional<std::string> FilePathIn(std::string_view directory, std::string_view name) {
  if (directory.empty() || directory.back() != '\\') return std::nullopt;
  std::string path(directory);
  path += name;
  return path;
}

}  // namespace gp
