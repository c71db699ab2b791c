#pragma once
// The calls of a FileService for callers whose decision rests on the call's
// own result alone (a drive without figures shows zeros, a file that resists
// is caught by the step after): each returns what the service's call
// returns and leaves no failure pending, so that none can pass for a later
// call's, and no caller has to clear one by hand.
//
// Like IoErrorCode, each clears whatever was pending before it too.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dos/append_file.h"
#include "dos/dos_types.h"
#include "dos/file_service.h"
#include "dos/find_entries.h"

namespace gp::quiet {

bool GetCurrentDir(FileService& fs, char drive, std::string& path);
bool ChangeDir(FileService& fs, std::string_view path);
bool DiskFree(FileService& fs, char drive, DiskInfo& info);
bool GetEntryKind(FileService& fs, std::string_view path, EntryKind& kind);
bool GetAttributes(FileService& fs, std::string_view path, std::uint8_t& attributes);
bool SetAttributes(FileService& fs, std::string_view path, std::uint8_t attributes);
bool Delete(FileService& fs, std::string_view path);
bool MakeDir(FileService& fs, std::string_view path);
bool RemoveDir(FileService& fs, std::string_view path);
bool Close(FileService& fs, FileHandle file);
bool HoldCopyDestination(FileService& fs, std::string_view directory);
bool MakeCopyDirectory(FileService& fs, std::string_view parent, std::string_view hostName,
                       std::string& made);
bool Encloses(FileService& fs, std::string_view outer, std::string_view inner, bool& inside);
std::unique_ptr<AppendFile> OpenAppendFile(FileService& fs, std::string_view directory,
                                           std::string_view hostName);
bool FinishCommand(FileService& fs);
// The next entry of a search; its end (NoMoreFiles, or the reason a
// directory stopped listing part way) is not kept.
bool FindNext(FileService& fs, FindState& state, DirEntry& entry);

// ForEachEntry, whose end is not kept: a directory that cannot be listed
// lists nothing.
template <typename Each>
void ForEachEntry(FileService& fs, std::string_view pattern, std::uint8_t mask, Each&& each) {
  gp::ForEachEntry(fs, pattern, mask, std::forward<Each>(each));
  (void)fs.IoErrorCode();
}

}  // namespace gp::quiet
