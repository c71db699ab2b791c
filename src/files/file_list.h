#pragma once
// The file list of the directory screen: one FileEntry per file shown, linked
// newest first, with the highlight, the counts and the flags of the screen.
//
// Storage: the entries of one load live in FileList::Entries, filled while
// the directory is searched and never added to or moved while the list is
// alive, so a FileEntry* handed to a batch or kept as Current/Top stays
// valid until FreeFileList. An entry taken out of the chain (UnlinkEntry,
// after an erase) keeps its memory until then.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_types.h"

namespace gp {

inline constexpr int kFirstListRow = 5;
inline constexpr int kLastListRow = 20;
inline constexpr int kListRows = kLastListRow - kFirstListRow + 1;  // 16
inline constexpr int kNameLength = 12;
inline constexpr int kSizeTextLength = 11;

// A length-prefixed string of at most N characters held inline; longer
// values are cut. Keeps an entry small (no heap block per name).
template <std::size_t N>
struct FixedText {
  std::uint8_t Length = 0;
  std::array<char, N> Chars{};

  FixedText() = default;
  FixedText(std::string_view s) { Assign(s); }  // implicit: entries are built from names
  void Assign(std::string_view s) {
    Length = static_cast<std::uint8_t>(s.size() < N ? s.size() : N);
    for (std::size_t i = 0; i < Length; ++i) Chars[i] = s[i];
  }
  std::string_view View() const { return {Chars.data(), Length}; }
  std::string Str() const { return std::string(View()); }
  bool Empty() const { return Length == 0; }
  friend bool operator==(const FixedText& a, const FixedText& b) { return a.View() == b.View(); }
  friend bool operator==(const FixedText& a, std::string_view b) { return a.View() == b; }
};

struct FileEntry {
  FixedText<kNameLength> Name;          // DOS 8.3 name, upper case, no path
  std::int64_t Size = 0;                // bytes
  FixedText<kSizeTextLength> SizeText;  // FormatGrouped(Size), fixed at load
  PackedTime Time = 0;                  // packed DOS date (high 16 bits) and time
  bool Tagged = false;
  bool Done = false;  // copied or archive-cleared during this visit
  // 1 + where the host name starts in the HostNames of the entry's list or
  // chain; 0 where the host name is the DOS name. A place, not the name: it
  // takes what the record had free, and most names are their own.
  std::uint32_t HostName = 0;
  FileEntry* Prev = nullptr;  // newer or equal time
  FileEntry* Next = nullptr;  // older or equal time
};

// The entries of a load, in pieces that never move as more are added: the
// load's peak is the entries themselves, with no copy of them on the way.
using FileEntries = std::deque<FileEntry>;

// A chain of entries together with the storage that owns them: what a load
// or BuildGdsList produces, and what F6 sets aside while the matches are
// erased.
struct FileChain {
  FileEntry* Head = nullptr;
  FileEntries Entries;
  // The host names of the entries that have one of their own (HostName),
  // one after the other, each ended by a NUL (which no host name holds): a
  // long name costs its bytes and one more.
  std::string HostNames;
};

struct FileList {
  FileEntry* Head = nullptr;
  FileEntry* Current = nullptr;
  FileEntry* Top = nullptr;    // entry on screen row 5
  int CurRow = kFirstListRow;  // 5..20, the row of Current
  // Counts in 32 bits and bytes in 64, so that large directories and files
  // of 2 GiB and more neither wrap nor go negative.
  std::int32_t FileCount = 0;
  std::int64_t TotalSize = 0;
  std::int32_t TaggedCount = 0;
  std::int64_t TaggedSize = 0;
  bool TagAllState = false;
  bool ExitRequested = false;
  bool QuitRequested = false;  // Q: the screen is left to end the program
  bool GdsMode = false;
  bool NoneTagged = false;

  // Owner of every entry reachable from Head (and of unlinked ones).
  FileEntries Entries;
  std::string HostNames;  // of the entries, as in FileChain
};

// Signed comparison of packed times: a date in 2044 or later has the top bit
// set and so sorts after (older than) every earlier date. Kept as DOS did.
inline std::int32_t SignedTime(PackedTime t) { return static_cast<std::int32_t>(t); }

// Builds the chain of `found` (entries in the order the directory search
// returned them) ordered by Time descending, among equal times the one found
// later first. O(n log n). The entries stay where they are, taken by the
// chain; Prev/Next are set here.
FileChain ChainNewestFirst(FileEntries found);
// The same in the order given (BuildGdsList keeps the found order).
FileChain ChainInOrder(FileEntries found);

// Gives `entry` its host name where that is not its DOS name (which `entry`
// holds already), kept in `names`, the HostNames of the chain it goes into.
void KeepHostName(std::string& names, FileEntry& entry, std::string_view hostName);
// The host name of an entry of `list` where it is not its DOS name, else
// empty.
std::string_view HostNameOf(const FileList& list, const FileEntry& entry);

// Makes `chain` the list's entries (Head, Entries and HostNames); the list's
// own must have been released first.
void AdoptChain(FileList& list, FileChain&& chain);
// Takes the entries out of the list (Head, Current and Top become none).
FileChain TakeChain(FileList& list);

// Releases every entry of the list; Head, Current and Top become none.
void FreeFileList(FileList& list);
void FreeFileList(FileChain& chain);

void ResetTotals(FileList& list);
void ResetListFlags(FileList& list);
void HomeCursor(FileList& list);

// Takes `entry` out of the chain, keeping Prev/Next mutual and Head right; the
// record stays allocated until FreeFileList. Counts are the caller's business.
// Current and Top are not moved: callers re-home the cursor afterwards.
void UnlinkEntry(FileList& list, FileEntry* entry);

// Sets or clears the tag of one entry and keeps TaggedCount/TaggedSize in step.
void SetTag(FileList& list, FileEntry& entry, bool tagged);

// The 11-character Size text: digits with a comma every three, right-aligned
// ("          0", "      1,000", "999,999,999"). From 1,000,000,000 on the
// grouped digits no longer fit, so the value is given in binary units, rounded
// up so that a size is never understated: at most 9,999,999 units, a blank and
// the letter K, M, G, T, P or E (the smallest unit that fits):
// 1,000,000,000 gives "  976,563 K", 20 GiB gives "   20,480 M".
std::string FormatGrouped(std::uint64_t value);

}  // namespace gp
