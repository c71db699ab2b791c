#include "files/file_list_load.h"

#include <new>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "dos/dos_wildcard.h"
#include "dos/file_service.h"
#include "dos/find_entries.h"
#include "files/directory_state.h"
#include "files/size_total.h"
#include "frame/errors.h"
#include "frame/frame_state.h"
#include "ui/machine.h"

namespace gp {

namespace {

constexpr std::size_t kGdsPatternUsed = 12;

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The search of `spec` in `dir`. A pattern names files of this directory
// only: one holding a separator or a drive colon would list another
// directory's files under this one's path, where every command would then
// act on this directory's files of those names, so it matches nothing; so
// does any pattern in a directory path that was cut and lost its backslash.
// The whole pattern is searched, however long the path: a cut one matches
// other names.
std::optional<std::string> SearchPattern(std::string_view dir, std::string_view spec) {
  spec = TrimRight(spec);
  if (dir.empty() || dir.back() != '\\') return std::nullopt;
  if (spec.find_first_of("\\/:") != std::string_view::npos) return std::nullopt;
  std::string pattern(dir);
  pattern += spec;
  return pattern;
}

std::int64_t ClampSize(std::uint64_t size) {
  constexpr auto kMax = static_cast<std::uint64_t>(kMaxSizeTotal);
  return static_cast<std::int64_t>(size > kMax ? kMax : size);
}

// Runs one directory search, calling `each` for every entry found; clears the
// failure the search leaves pending at its end (or when nothing matched).
// Returns false when the host refused to list the directory. No pattern: a
// search that finds nothing.
template <typename Each>
bool Search(FileService& fs, const std::optional<std::string>& pattern, Each each) {
  if (!pattern) return true;
  ForEachEntry(fs, *pattern, attr::AllEntries, each);
  return fs.IoErrorCode() != DosError::AccessDenied;
}

}  // namespace

bool PassesDisplayFilter(std::uint8_t a, const DisplayFilterFlags& f, bool filter) {
  if (!filter) return true;
  return (a & f.Bits()) != 0 || f.All;
}

bool LoadFileList(Machine& m, const FrameState& frame, DirectoryState& dir, FileList& list,
                  std::string_view path, bool filter) {
  if (TrimRight(dir.SearchSpec).empty()) dir.SearchSpec = kDefaultSearchSpec;
  try {
    FileEntries found;
    std::string hostNames;
    const bool listed = Search(m.fs, SearchPattern(path, dir.SearchSpec), [&](const DirEntry& d) {
      if (d.attr & (attr::Volume | attr::Directory)) return;
      // A link is shown with its target's attributes, but the archive bit
      // is the target's to be backed up by: a link is never a changed file.
      const auto own = static_cast<std::uint8_t>(d.link ? d.attr & ~attr::Archive : d.attr);
      if (!PassesDisplayFilter(own, dir.DisplayFilter, filter)) return;
      FileEntry& e = found.emplace_back();
      e.Name.Assign(d.name);
      KeepHostName(hostNames, e, d.hostName);
      e.Size = ClampSize(d.size);
      e.SizeText.Assign(FormatGrouped(d.size));
      e.Time = d.time;
      list.TotalSize = AddToSizeTotal(list.TotalSize, e.Size);
      ++list.FileCount;
    });
    FileChain chain = ChainNewestFirst(std::move(found));
    chain.HostNames = std::move(hostNames);
    AdoptChain(list, std::move(chain));
    return listed;
  } catch (const std::bad_alloc&) {
    HeapExhausted(m, frame);
  }
}

FileChain BuildGdsList(Machine& m, const FrameState& frame) {
  try {
    FileEntries found;
    std::string hostNames;
    std::unordered_set<std::string> seen;
    for (const std::string& spec : frame.settings.GlobalDeleteSpec) {
      std::string_view pat = TrimRight(std::string_view(spec).substr(0, kGdsPatternUsed));
      if (pat.empty()) continue;
      Search(m.fs, SearchPattern(frame.CurrentPath, pat), [&](const DirEntry& d) {
        if (d.attr & (attr::Volume | attr::Hidden | attr::Directory)) return;
        // The search matched the DOS name. An alias takes the first three
        // letters of a longer extension (notes.bakery is NOTES~20.BAK), so
        // the host file is erased only when its own name matches as well. A
        // name that is its own DOS name passes this as it passed the search.
        if (!HostNameWildcardMatch(pat, d.hostName)) return;
        FileEntry e;
        e.Name.Assign(d.name);
        if (!seen.insert(e.Name.Str()).second) return;
        e.Tagged = true;
        KeepHostName(hostNames, e, d.hostName);
        found.push_back(e);
      });
    }
    FileChain chain = ChainInOrder(std::move(found));
    chain.HostNames = std::move(hostNames);
    return chain;
  } catch (const std::bad_alloc&) {
    HeapExhausted(m, frame);
  }
}

}  // namespace gp
