#pragma once
// The changed files of a whole tree: every directory below a root, each
// with the files that read as changed (the archive bit set), for a back-up
// that copies them all under their paths relative to the root.
//
// The walk lists the directories themselves, so it needs no scanned tree
// and knows no limit of size, depth or path length. A symbolic link is
// never a changed file of its own (its target is counted where it lies),
// and a link to a directory is not walked into: that directory is walked
// where it lies.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gp {

class FileService;

struct TreeFile {
  std::string DosName;
  std::string HostName;
  std::uint64_t Size = 0;
};

struct TreeDirectory {
  std::string DosPath;  // ending in a backslash: "C:\SRC\LIB\"
  // The host names of the directories from below the root down to this
  // one, outermost first; empty for the root.
  std::vector<std::string> HostNames;
  std::vector<TreeFile> Files;  // the changed files, in the listing's order
  // The host refused the listing: what the directory holds is unknown.
  bool Unread = false;
  std::string Reason;
};

struct ChangedTree {
  // Those that hold changed files or could not be read, parents before
  // their subdirectories.
  std::vector<TreeDirectory> Directories;
  std::uint64_t FileCount = 0;
  std::uint64_t Bytes = 0;
  std::uint64_t DirectoryCount = 0;  // of those holding changed files
};

// Walks the tree whose root is `root` (a directory path ending in a
// backslash). Leaves no failure pending.
ChangedTree FindChangedFiles(FileService& fs, std::string_view root);

// The path of a file below the tree's root in host names, "/" between them.
std::string RelativeHostPath(const TreeDirectory& directory, std::string_view hostName);

}  // namespace gp
