/*
 * Holds the shared error slot of the file services and default versions of several operations,
 * which either build on other operations or decline. A failure goes in through Fail and comes out
 * through IoErrorCode, which empties the slot; until it is emptied, later failures are not
 * recorded.
 */
#include "dos/file_service.h"

namespace gp {

// Clears the code but leaves reason_ in place, so the text can still be read after the code was
// fetched.
DosError FileService::IoErrorCode() {
  const DosError code = pending_;
  pending_ = DosError::None;
  return code;
}

// The first failure wins, since later ones are often its consequences. The result is false
// throughout, so a bool method can end with return Fail(...).
bool FileService::Fail(DosError dosError, std::string reason) {
  if (pending_ == DosError::None) {
    pending_ = dosError;
    reason_ = std::move(reason);
  }
  return false;
}

std::unique_ptr<TreeWalk> FileService::WalkTree(std::string_view root, std::uint8_t rootMask) {
  return SearchTreeWalk(*this, root, rootMask);
}

// Applies no change test of its own: entries come just as FindFirst gives them.
bool FileService::FindFirstChanged(std::string_view pattern, std::uint8_t mask, FindState& state,
                                   DirEntry& entry) {
  return FindFirst(pattern, mask, state, entry);
}

FileHandle FileService::CreateCopy(std::string_view destPath, std::string_view sourcePath,
                                   std::uint32_t unitSize, CopyTarget& target) {
  target = CopyTarget{};
  const FileHandle source = Open(sourcePath, OpenMode::Read, 1);
  if (source == kNoFile) return kNoFile;
  const FileHandle copy = CreateCopy(destPath, source, unitSize, target);
  // The copy's failure, if any, is the one left pending.
  const DosError pending = pending_;
  // Close shares this error slot, so code and reason are saved, the slot emptied and both put back
  // afterwards; a failure to close the source is dropped.
  std::string reason = reason_;
  pending_ = DosError::None;
  static_cast<void>(Close(source));
  pending_ = pending;
  reason_ = std::move(reason);
  return copy;
}

std::vector<FileService::BackedUpMark> FileService::MarkAllBackedUp(
    std::span<const BackedUpSource> sources) {
  std::vector<BackedUpMark> marks(sources.size());
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const BackedUpSource& s = sources[i];
    BackedUpMark& mark = marks[i];
    mark.done = MarkBackedUp(s.path, s.attributes, s.copied, s.size, mark.marked);
    // Fetching the error after each file empties the slot, so one file's failure neither hides nor
    // stands in for the next one's.
    mark.error = IoErrorCode();
    if (mark.error != DosError::None) mark.reason = reason_;
  }
  return marks;
}

// Null without a recorded error, unlike the defaults below that go through Fail.
std::unique_ptr<FileService::CopyJob> FileService::PrepareCopy(std::string_view, std::string_view,
                                                               bool) {
  return nullptr;
}

bool FileService::MakeCopyDirectory(std::string_view, std::string_view, std::string&) {
  return Fail(DosError::NotSupported, "no directories made for copies here");
}

bool FileService::Encloses(std::string_view, std::string_view, bool& inside) {
  inside = false;
  return Fail(DosError::NotSupported, "directories not compared here");
}

std::string FileService::HostPathOf(std::string_view) { return {}; }

std::unique_ptr<AppendFile> FileService::OpenAppendFile(std::string_view, std::string_view) {
  (void)Fail(DosError::NotSupported, "no record files here");
  return nullptr;
}

// The job is owned by the parameter, so it is destroyed with this call even though the answer is
// Again.
FileService::CopyFinish FileService::FinishCopy(std::unique_ptr<CopyJob>, std::uint8_t) {
  return CopyFinish::Again;
}

}  // namespace gp
