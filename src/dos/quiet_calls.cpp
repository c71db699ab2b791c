/*
 * Forwards calls to a FileService and clears the pending DOS error afterwards, so a caller has
 * only the return value and the output parameters to judge by. The bool calls go through Settled:
 * the service call is its argument, so it has already run when Settled's body asks IoErrorCode. A
 * caller that needs the error number must call the service directly, since the number is gone once
 * these return.
 */
#include "dos/quiet_calls.h"

namespace gp::quiet {
namespace {

// The result, with what the call left pending dropped.
bool Settled(FileService& fs, bool result) {
  (void)fs.IoErrorCode();
  return result;
}

}  // namespace

bool GetCurrentDir(FileService& fs, char drive, std::string& path) {
  return Settled(fs, fs.GetCurrentDir(drive, path));
}

bool ChangeDir(FileService& fs, std::string_view path) { return Settled(fs, fs.ChangeDir(path)); }

bool DiskFree(FileService& fs, char drive, DiskInfo& info) {
  return Settled(fs, fs.DiskFree(drive, info));
}

bool GetEntryKind(FileService& fs, std::string_view path, EntryKind& kind) {
  return Settled(fs, fs.GetEntryKind(path, kind));
}

bool GetAttributes(FileService& fs, std::string_view path, std::uint8_t& attributes) {
  return Settled(fs, fs.GetAttributes(path, attributes));
}

bool SetAttributes(FileService& fs, std::string_view path, std::uint8_t attributes) {
  return Settled(fs, fs.SetAttributes(path, attributes));
}

bool Delete(FileService& fs, std::string_view path) { return Settled(fs, fs.Delete(path)); }

bool MakeDir(FileService& fs, std::string_view path) { return Settled(fs, fs.MakeDir(path)); }

bool RemoveDir(FileService& fs, std::string_view path) { return Settled(fs, fs.RemoveDir(path)); }

bool Close(FileService& fs, FileHandle file) { return Settled(fs, fs.Close(file)); }

bool HoldCopyDestination(FileService& fs, std::string_view directory) {
  return Settled(fs, fs.HoldCopyDestination(directory));
}

bool MakeCopyDirectory(FileService& fs, std::string_view parent, std::string_view hostName,
                       std::string& made) {
  return Settled(fs, fs.MakeCopyDirectory(parent, hostName, made));
}

bool Encloses(FileService& fs, std::string_view outer, std::string_view inner, bool& inside) {
  return Settled(fs, fs.Encloses(outer, inner, inside));
}

std::unique_ptr<AppendFile> OpenAppendFile(FileService& fs, std::string_view directory,
                                           std::string_view hostName) {
  // Settled carries only a bool, so the pointer waits in a local while the error is cleared; a
  // null result is then the one sign of failure.
  std::unique_ptr<AppendFile> file = fs.OpenAppendFile(directory, hostName);
  (void)fs.IoErrorCode();
  return file;
}

bool FinishCommand(FileService& fs) { return Settled(fs, fs.FinishCommand()); }

// False means either the end of the entries or a failure part way; the two can't be told apart
// here.
bool FindNext(FileService& fs, FindState& state, DirEntry& entry) {
  return Settled(fs, fs.FindNext(state, entry));
}

}  // namespace gp::quiet
