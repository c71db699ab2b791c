#pragma once
// The one loop over a directory search: each(entry) for every entry that
// FindFirst and then FindNext give, in their order. What ends the search
// (NoMoreFiles; FileNotFound where nothing matched; the reason a directory
// cannot be read) is left pending, for the caller to ask IoErrorCode.

#include <cstdint>
#include <string_view>
#include <utility>

#include "dos/dos_types.h"
#include "dos/file_service.h"

namespace gp {

template <typename Each>
void ForEachEntry(FileService& fs, std::string_view pattern, std::uint8_t mask, Each&& each) {
  FindState search;
  DirEntry entry;
  for (bool found = fs.FindFirst(pattern, mask, search, entry); found;
       found = fs.FindNext(search, entry)) {
    each(std::as_const(entry));
  }
}

}  // namespace gp
