#pragma once
// Lists built in memory for the model and screen tests.

#include <string>
#include <vector>

#include "files/file_list.h"

namespace gp::test {

// A packed DOS time from its parts.
inline PackedTime Packed(int year, int month, int day, int hour, int minute, int second = 0) {
  const unsigned date = static_cast<unsigned>(((year - 1980) << 9) | (month << 5) | day);
  const unsigned time = static_cast<unsigned>((hour << 11) | (minute << 5) | (second / 2));
  return (date << 16) | time;
}

inline FileEntry Entry(const std::string& name, std::int64_t size, PackedTime time) {
  FileEntry e;
  e.Name.Assign(name);
  e.Size = size;
  e.SizeText.Assign(FormatGrouped(static_cast<std::uint64_t>(size)));
  e.Time = time;
  return e;
}

// n entries F1.TXT .. Fn.TXT, entry i of size i * 100, newest first, loaded
// into a fresh list with its totals and the cursor at home.
inline void FillList(FileList& list, int n) {
  FileEntries found;
  for (int i = 1; i <= n; ++i) {
    std::string name = "F";
    name += std::to_string(i);
    name += ".TXT";
    found.push_back(Entry(name, i * 100, Packed(1990, 1, 1, 0, 0) + static_cast<PackedTime>(n - i)));
  }
  AdoptChain(list, ChainNewestFirst(std::move(found)));
  for (FileEntry* e = list.Head; e != nullptr; e = e->Next) {
    ++list.FileCount;
    list.TotalSize += e->Size;
  }
  HomeCursor(list);
}

// The entry `index` places (1-based) after Head.
inline const FileEntry* Nth(const FileList& list, int index) {
  const FileEntry* e = list.Head;
  for (int i = 1; e != nullptr && i < index; ++i) e = e->Next;
  return e;
}

inline std::vector<std::string> Names(const FileEntry* head) {
  std::vector<std::string> names;
  for (const FileEntry* e = head; e != nullptr; e = e->Next) names.push_back(e->Name.Str());
  return names;
}

}  // namespace gp::test
