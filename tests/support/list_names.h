#pragma once
// The DOS names a directory search gives, for tests that compare listings.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_types.h"
#include "platform/file_service.h"
#include "platform/find_entries.h"

namespace gp::test {

// The names FindFirst and FindNext give for `pattern`, in their order. What
// ends the search is cleared, not left pending for the test's next call.
inline std::vector<std::string> ListNames(FileService& fs, std::string_view pattern,
                                          std::uint8_t mask = attr::AllEntries) {
  std::vector<std::string> names;
  ForEachEntry(fs, pattern, mask, [&](const DirEntry& e) { names.push_back(e.name); });
  (void)fs.IoErrorCode();  // the end of the listing
  return names;
}

}  // namespace gp::test
