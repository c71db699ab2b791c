#pragma once
// What the file services say of a path or a directory, for tests that
// compare it; the failures they leave pending are cleared.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_types.h"
#include "dos/file_service.h"
#include "dos/quiet_calls.h"

namespace gp::test {

// The names FindFirst and FindNext give for `pattern`, in their order. What
// ends the search is cleared, not left pending for the test's next call.
inline std::vector<std::string> ListNames(FileService& fs, std::string_view pattern,
                                          std::uint8_t mask = attr::AllEntries) {
  std::vector<std::string> names;
  quiet::ForEachEntry(fs, pattern, mask, [&](const DirEntry& e) { names.push_back(e.name); });
  return names;
}

// The attributes as the program sees them; -1 when there is no such entry.
inline int AttributesOf(FileService& fs, std::string_view dosPath) {
  std::uint8_t value = 0;
  const bool ok = quiet::GetAttributes(fs, dosPath, value);  // a missing entry reads as -1
  return ok ? value : -1;
}

}  // namespace gp::test
