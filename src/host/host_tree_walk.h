#pragma once
// A drive's whole tree read on a few threads at once (tree_walk.h): while
// the caller takes one directory's listing, the threads read the
// directories after it, each relative to a descriptor of its own, with no
// path resolved again and no table of names kept for any of them. Every
// entry is looked at exactly as a search looks at it (host_directory_search.h),
// and its DOS names are those the name cache gives, on the caller's thread
// alone, so the listings are those the searches would give, in the same
// order.

#include <memory>
#include <string>

#include "dos/file_service.h"
#include "dos/tree_walk.h"
#include "host/host_attrib_store.h"
#include "host/host_name_cache.h"

namespace gp {

// root: the drive's root (host path); dir: the host directory the walk
// starts at (DOS path dos, ending in a backslash), whose listing `first`
// was made by a search of fs. A directory the threads cannot read is
// searched through fs. fs, stores and names outlive the walk; fs and names
// are used on the caller's thread alone.
std::unique_ptr<TreeWalk> StartHostTreeWalk(FileService& fs, AttribStores& stores, HostNameCache& names,
                                            std::string root, const std::string& dir,
                                            const std::string& dos, TreeWalkListing first);

}  // namespace gp
