#include "files/file_list.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "dos/dos_names.h"
#include "files/file_row_cells.h"
#include "files/size_total.h"
#include "ui/number_text.h"

namespace gp {

namespace {

// Links the entries in the order `at` gives (indexes into them).
template <typename At>
void LinkInOrder(FileChain& chain, At at) {
  FileEntry* prev = nullptr;
  for (std::size_t i = 0; i < chain.Entries.size(); ++i) {
    FileEntry& e = chain.Entries[at(i)];
    e.Prev = prev;
    e.Next = nullptr;
    if (prev != nullptr) prev->Next = &e;
    prev = &e;
    if (i == 0) chain.Head = &e;
  }
}

}  // namespace

FileChain ChainNewestFirst(FileEntries found) {
  const std::size_t count = found.size();
  if (count == 0) return {};
  // Sort (time, found index) pairs rather than the records, which are then
  // linked where they lie.
  struct Key {
    std::int32_t time;
    std::uint32_t index;
  };
  std::vector<Key> keys(count);
  for (std::size_t i = 0; i < count; ++i)
    keys[i] = {SignedTime(found[i].Time), static_cast<std::uint32_t>(i)};
  std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    if (a.time != b.time) return a.time > b.time;
    return a.index > b.index;  // the one found later comes first
  });
  FileChain chain;
  chain.Entries = std::move(found);
  LinkInOrder(chain, [&](std::size_t i) { return keys[i].index; });
  return chain;
}

FileChain ChainInOrder(FileEntries found) {
  FileChain chain;
  chain.Entries = std::move(found);
  LinkInOrder(chain, [](std::size_t i) { return i; });
  return chain;
}

void KeepHostName(std::string& names, FileEntry& entry, std::string_view hostName) {
  entry.HostName = 0;
  const std::string_view own = HostNameBeside(entry.Name.View(), hostName);
  // A directory of more than 4 GB of names shows the rest by their DOS
  // names alone.
  if (own.empty() || names.size() + own.size() >= std::numeric_limits<std::uint32_t>::max()) return;
  entry.HostName = static_cast<std::uint32_t>(names.size() + 1);
  names += own;
  names += '\0';
}

std::string_view HostNameOf(const FileList& list, const FileEntry& entry) {
  if (entry.HostName == 0 || entry.HostName > list.HostNames.size()) return {};
  return list.HostNames.c_str() + (entry.HostName - 1);
}

void AdoptChain(FileList& list, FileChain&& chain) {
  list.Head = chain.Head;
  list.Entries = std::move(chain.Entries);
  chain.Entries.clear();
  list.HostNames = std::move(chain.HostNames);
  list.HostNames.shrink_to_fit();  // kept as long as the list: no room to spare
  chain.HostNames.clear();
  chain.Head = nullptr;
}

FileChain TakeChain(FileList& list) {
  FileChain chain;
  chain.Head = list.Head;
  chain.Entries = std::move(list.Entries);
  list.Entries.clear();
  chain.HostNames = std::move(list.HostNames);
  list.HostNames.clear();
  list.Head = list.Current = list.Top = nullptr;
  return chain;
}

void FreeFileList(FileList& list) {
  list.Head = list.Current = list.Top = nullptr;
  list.Entries = {};
  list.HostNames = {};
}

void FreeFileList(FileChain& chain) {
  chain.Head = nullptr;
  chain.Entries = {};
  chain.HostNames = {};
}

void ResetTotals(FileList& list) {
  list.FileCount = 0;
  list.TotalSize = 0;
  list.TaggedCount = 0;
  list.TaggedSize = 0;
}

void ResetListFlags(FileList& list) {
  list.TagAllState = false;
  list.ExitRequested = false;
  list.QuitRequested = false;
  list.GdsMode = false;
}

void HomeCursor(FileList& list) {
  list.CurRow = kFirstListRow;
  list.Current = list.Head;
  list.Top = list.Head;
}

void UnlinkEntry(FileList& list, FileEntry* entry) {
  if (entry == nullptr) return;
  // An entry already unlinked has no Prev and is not Head, so unlinking it again changes nothing.
  if (entry->Prev != nullptr)
    entry->Prev->Next = entry->Next;
  else if (list.Head == entry)
    list.Head = entry->Next;
  if (entry->Next != nullptr) entry->Next->Prev = entry->Prev;
  entry->Prev = entry->Next = nullptr;
}

void SetTag(FileList& list, FileEntry& entry, bool tagged) {
  // Without this test, tagging a tagged entry would count its size twice.
  if (entry.Tagged == tagged) return;
  entry.Tagged = tagged;
  if (tagged) {
    ++list.TaggedCount;
    list.TaggedSize = AddToSizeTotal(list.TaggedSize, entry.Size);
  } else if (list.TaggedSize == kMaxSizeTotal) {
    // A total that stopped at the largest value no longer tells what is
    // left of it once a size is taken away: the tagged sizes are summed
    // again.
    --list.TaggedCount;
    list.TaggedSize = 0;
    // The entry's own flag is already cleared, so this walk leaves it out.
    for (const FileEntry* e = list.Head; e != nullptr; e = e->Next)
      if (e->Tagged) list.TaggedSize = AddToSizeTotal(list.TaggedSize, e->Size);
  } else {
    --list.TaggedCount;
    list.TaggedSize -= entry.Size;
  }
}

std::string FormatGrouped(std::uint64_t value) {
  constexpr std::uint64_t kFits = 999'999'999;
  if (value <= kFits) return RightAligned(GroupedDigits(value), kSizeTextLength);
  static constexpr char kUnits[] = {'K', 'M', 'G', 'T', 'P', 'E'};
  std::uint64_t unit = 1024;
  for (char letter : kUnits) {
    // Rounded up; value / unit + 1 cannot overflow since unit >= 1024.
    const std::uint64_t n = value / unit + (value % unit != 0 ? 1 : 0);
    if (n <= 9'999'999 || letter == 'E')
      return RightAligned(GroupedDigits(n) + ' ' + letter, kSizeTextLength);
    unit *= 1024;
  }
  return {};  // not reached: 2^64 / 2^60 is at most 16
}

}  // namespace gp
