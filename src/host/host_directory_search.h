#pragma once
// Find first / find next over one host directory: the entries that exist for
// the program (host_entries.h) whose DOS names match a wildcard, "." and
// ".." first where they are due, then by host name in byte order, each let
// through or held back by the attribute mask.

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dos/dos_types.h"
#include "dos/file_service.h"
#include "host/host_attrib_store.h"
#include "host/host_errors.h"
#include "host/host_path_resolver.h"
#include "host/host_workers.h"

namespace gp {

// What a search of a host directory keeps between its entries.
struct HostSearch;

// What a search looks at of each entry: everything; the attributes but
// read-only alone (FileService::FindFirstMarks); or those, and the size and
// time of the files that read as changed (FileService::FindFirstChanged).
enum class SearchLooks { Everything, Marks, ChangedSizes };

class HostDirectorySearch {
 public:
  // stores: where the attributes of drives without extended attributes are
  // kept; it outlives this.
  explicit HostDirectorySearch(AttribStores& stores);
  ~HostDirectorySearch();
  HostDirectorySearch(const HostDirectorySearch&) = delete;
  HostDirectorySearch& operator=(const HostDirectorySearch&) = delete;

  // Starts a search of the directory `where` leads to for the pattern in
  // where.last (resolved with wantParent) and gives its first entry. Fails
  // with FileNotFound when nothing matches, or with the reason the
  // directory cannot be read.
  HostStatus First(const ResolvedPath& where, std::uint8_t mask, SearchLooks looks, FindState& state,
                   DirEntry& entry);
  // The next entry of a search; false at its end (and for a search that
  // never started).
  bool Next(FindState& state, DirEntry& entry);

 private:
  friend struct HostSearch;
  // Makes the search's next window current and begins the one after: as
  // many entries as it has looked at so far.
  void LookAhead(HostSearch& search);
  // Waits for the window the helpers are looking at, where it is that of
  // `search` (any search's for null): the helpers take one job at a time.
  void Settle(HostSearch* search);
  HostWorkers& Workers();
  // The steps of First: the directory opened and listed (with the kinds of
  // its entries where only marks are wanted) and its own status in ds;
  // then the entries matching where.last kept, with or without their looks.
  HostStatus OpenListing(HostSearch& s, bool marks, std::vector<std::string>& names,
                         std::vector<bool>& regular, struct stat& ds);
  void KeepLookedMatches(const ResolvedPath& where, const struct stat& ds, HostSearch& s);
  void KeepMatches(const ResolvedPath& where, const struct stat& ds, std::vector<std::string>& names,
                   HostSearch& s);

  AttribStores& stores_;
  std::unique_ptr<HostWorkers> workers_;  // made for the first large directory
  HostSearch* running_ = nullptr;         // the search whose next window is being looked at
};

}  // namespace gp
