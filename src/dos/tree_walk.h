#pragma once
// A read of a drive's whole directory tree, directory by directory and
// breadth-first: what a tree of directories with their counts of changed
// files needs, and no more. A file service may read many directories at
// once behind it; the listings come in the same order whatever it does.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gp {

class FileService;

// A subdirectory as a search would give it (DirEntry): a symbolic link to
// a directory comes as one, marked as a link.
struct TreeWalkEntry {
  std::string name;
  std::string hostName;
  std::uint8_t attr = 0;
  bool link = false;
};

// What one directory held, "." and ".." left out.
struct TreeWalkListing {
  // Whether its search found anything at all (even an empty subdirectory
  // lists "." and ".."): a directory removed since its parent was read
  // holds nothing.
  bool found = false;
  // The host refused to list it: it may hold changed files all the same.
  bool refused = false;
  std::vector<TreeWalkEntry> subdirectories;  // in search order
  std::int64_t files = 0;                     // entries that are no directory
  // Entries with the archive bit, subdirectories with it included, links
  // left out: a link shows its target's bit, which the target's own
  // directory counts.
  std::int64_t archived = 0;
};

class TreeWalk {
 public:
  TreeWalk() = default;
  TreeWalk(const TreeWalk&) = delete;
  TreeWalk& operator=(const TreeWalk&) = delete;
  virtual ~TreeWalk() = default;
  // The next directory: first the root, then every subdirectory given
  // that is no link, breadth-first, each level in the order its
  // directories were given. False once all are given.
  virtual bool Next(TreeWalkListing& listing) = 0;
};

// Lists the entries of the directory `directory` (a DOS path ending in a
// backslash) matching mask through FindFirstMarks and FindNext: a listing
// as TreeWalk gives it. A search that fails leaves its failure pending,
// and found false.
void ListBySearch(FileService& fs, const std::string& directory, std::uint8_t mask,
                  TreeWalkListing& listing);

// The walk of the tree below `root` (a DOS path ending in a backslash)
// through searches alone, one directory after the other: the root's
// entries matching rootMask, every other directory's all entries. A failure
// of the root's search is left pending; any other is not.
std::unique_ptr<TreeWalk> SearchTreeWalk(FileService& fs, std::string_view root, std::uint8_t rootMask);

}  // namespace gp
