/*
 * Walks a directory tree breadth-first with a queue of paths. Each Next takes the front path, has
 * ListBySearch fill the listing, and queues the subdirectories found: "C:\" with an entry SRC
 * queues "C:\SRC\". A directory that can't be listed still gives true, with found unset. The
 * service is held by reference and must outlive the walk.
 */
#include <deque>
#include <string>
#include <utility>

#include "dos/dos_types.h"
#include "dos/file_service.h"
#include "dos/quiet_calls.h"
#include "dos/tree_walk.h"

namespace gp {

namespace {

class SearchWalk final : public TreeWalk {
 public:
  SearchWalk(FileService& fs, std::string_view root, std::uint8_t rootMask)
      : fs_(fs), rootMask_(rootMask) {
    queue_.emplace_back(root);
  }

  bool Next(TreeWalkListing& listing) override {
    if (queue_.empty()) return false;
    const std::string directory = std::move(queue_.front());
    queue_.pop_front();
    ListBySearch(fs_, directory, first_ ? rootMask_ : attr::AllEntries, listing);
    // The root's failure is the caller's to ask; a subdirectory's is told
    // by the listing.
    if (!first_ && !listing.found) listing.refused = fs_.IoErrorCode() == DosError::AccessDenied;
    first_ = false;
    for (const TreeWalkEntry& sub : listing.subdirectories) {
      // A link is listed but not entered, since it could lead back up the tree and keep the walk
      // from ending.
      if (!sub.link) queue_.push_back(directory + sub.name + "\\");
    }
    return true;
  }

 private:
  FileService& fs_;
  std::uint8_t rootMask_;
  bool first_ = true;
  std::deque<std::string> queue_;
};

}  // namespace

void ListBySearch(FileService& fs, const std::string& directory, std::uint8_t mask,
                  TreeWalkListing& listing) {
  // Counts and subdirectories start afresh, so one listing can serve every Next.
  listing = TreeWalkListing{};
  FindState search;
  DirEntry entry;
  listing.found = fs.FindFirstMarks(directory + "*.*", mask, search, entry);
  // Only the first call's failure stays pending, for Next or its caller to read.
  for (bool more = listing.found; more; more = quiet::FindNext(fs, search, entry)) {
    if ((entry.attr & attr::Archive) && !entry.link) ++listing.archived;
    if ((entry.attr & attr::Directory) == 0) {
      ++listing.files;
    } else if (entry.name != "." && entry.name != "..") {
      listing.subdirectories.push_back(
          TreeWalkEntry{entry.name, entry.hostName, entry.attr, entry.link});
    }
  }
}

std::unique_ptr<TreeWalk> SearchTreeWalk(FileService& fs, std::string_view root,
                                         std::uint8_t rootMask) {
  return std::make_unique<SearchWalk>(fs, root, rootMask);
}

}  // namespace gp
