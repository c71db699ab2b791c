#include "ops/whole_tree_walk.h"

#include <utility>

#include "dos/dos_types.h"
#include "dos/file_service.h"
#include "dos/quiet_calls.h"

namespace gp {
namespace {

struct Pending {
  std::string dosPath;
  std::vector<std::string> hostNames;
};

// Lists one directory: its changed files into `dir`, its subdirectories
// (in the listing's order) into `subdirectories`. Of the files left
// unchanged only the marks are asked: most of a tree, on most nights.
void ListOne(FileService& fs, TreeDirectory& dir, std::vector<Pending>& subdirectories) {
  FindState state;
  DirEntry e;
  bool found = fs.FindFirstChanged(dir.DosPath + "*.*", attr::AllEntries, state, e);
  if (!found) {
    const DosError why = fs.IoErrorCode();
    if (why != DosError::FileNotFound && why != DosError::NoMoreFiles) {
      dir.Unread = true;
      dir.Reason = fs.FailureReason();
    }
    return;
  }
  // The end of the listing is not kept.
  for (; found; found = quiet::FindNext(fs, state, e)) {
    if ((e.attr & attr::Volume) != 0 || e.name == "." || e.name == "..") continue;
    if (e.link) continue;
    if ((e.attr & attr::Directory) != 0) {
      Pending sub{dir.DosPath + e.name + "\\", dir.HostNames};
      sub.hostNames.push_back(e.hostName.empty() ? e.name : e.hostName);
      subdirectories.push_back(std::move(sub));
    } else if ((e.attr & attr::Archive) != 0) {
      dir.Files.push_back(TreeFile{e.name, e.hostName.empty() ? e.name : e.hostName, e.size});
    }
  }
}

}  // namespace

ChangedTree FindChangedFiles(FileService& fs, std::string_view root) {
  ChangedTree tree;
  // Depth first, each directory's subdirectories in their listing's order:
  // the stack holds them last first.
  std::vector<Pending> stack{Pending{std::string(root), {}}};
  std::vector<Pending> subdirectories;
  while (!stack.empty()) {
    Pending next = std::move(stack.back());
    stack.pop_back();
    TreeDirectory dir{std::move(next.dosPath), std::move(next.hostNames), {}, false, {}};
    subdirectories.clear();
    ListOne(fs, dir, subdirectories);
    for (auto it = subdirectories.rbegin(); it != subdirectories.rend(); ++it)
      stack.push_back(std::move(*it));
    if (dir.Files.empty() && !dir.Unread) continue;
    if (!dir.Files.empty()) ++tree.DirectoryCount;
    tree.FileCount += dir.Files.size();
    for (const TreeFile& f : dir.Files) tree.Bytes += f.Size;
    tree.Directories.push_back(std::move(dir));
  }
  return tree;
}

std::string RelativeHostPath(const TreeDirectory& directory, std::string_view hostName) {
  std::string path;
  for (const std::string& name : directory.HostNames) path.append(name).push_back('/');
  path.append(hostName);
  return path;
}

}  // namespace gp
