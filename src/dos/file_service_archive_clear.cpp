#include <vector>

#include "dos/file_service.h"
#include "dos/find_entries.h"

namespace gp {

void FileService::ClearArchiveBitsOf(std::size_t index, const std::string& directory,
                                     const ArchiveClearReporter& report) {
  // Listed first and changed afterwards: a search under way is not asked to
  // step over entries that change under it.
  std::vector<DirEntry> archived;
  ForEachEntry(*this, directory + "*.*", attr::AllEntries, [&archived](const DirEntry& entry) {
    if ((entry.attr & attr::Archive) != 0 && !entry.link) archived.push_back(entry);
  });
  (void)IoErrorCode();  // each entry's outcome is counted, not reported
  for (const DirEntry& entry : archived) {
    const bool stored =
        SetAttributes(directory + entry.name, static_cast<std::uint8_t>(entry.attr & ~attr::Archive));
    // Each entry's outcome is reported, its failure with it, and none is left pending.
    const DosError error = IoErrorCode();
    if (stored) {
      report(ArchiveClearReport{index, 1, false});
    } else {
      report(ArchiveClearReport{index, 0, false, 1, error});
    }
  }
  report(ArchiveClearReport{index, 0, true});
}

void FileService::ClearArchiveBits(std::span<const std::string> directories,
                                   const ArchiveClearReporter& report) {
  for (std::size_t i = 0; i < directories.size(); ++i) ClearArchiveBitsOf(i, directories[i], report);
}

}  // namespace gp
