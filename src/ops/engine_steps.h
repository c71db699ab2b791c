#pragma once
// The small steps the copy engine's calls are made of: the outcome of one
// file-service call, the engine's messages, and the path and attributes of
// a listed file. Only the engine's own files include this.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dos/dos_types.h"
#include "frame/errors.h"

namespace gp {

class FileService;
struct Machine;
struct FrameState;
struct DirNode;
struct FileEntry;
struct CopyLedger;

namespace engine {

// Every engine message stands alone in its own message box; the host's
// reason goes on the box's top row where reasonShown.
void ShowBoxError(Machine& m, const FrameState& frame, ErrorCode errorCode,
                  std::string_view reason = {}, bool reasonShown = false);

// A copy's failure: shown at once, or, where the run keeps its failures for
// the end (ledger.Faults), noted there for `entry` with the host's reason.
void ShowEngineError(Machine& m, const FrameState& frame, CopyLedger& ledger, FileEntry* entry,
                     ErrorCode errorCode, std::string_view reason = {}, bool reasonShown = false);

// Asks IoErrorCode right after a call, so that no failure stays pending into
// the next one; gives the failure, None when the call succeeded.
DosError Outcome(FileService& fs, bool succeeded);
bool Succeeds(FileService& fs, bool succeeded);

// Attributes that could not be stored are told by what kept them (a
// write-protected disk, a protected file, a full disk); true when stored.
bool AttributesStored(Machine& m, const FrameState& frame, CopyLedger* ledger, FileEntry* entry,
                      bool succeeded);

// The path of `name` in `directory`, whatever its length.
std::string PathIn(std::string_view directory, std::string_view name);

// The path of `name` in `directory` with the file's attributes; none when
// the attributes cannot be read.
struct PathAndAttr {
  std::string path;
  std::uint8_t attributes = 0;
};
std::optional<PathAndAttr> PathAndAttributes(FileService& fs, const DirNode& directory,
                                             std::string_view name);

// Whether path names a symbolic link (one inside the drive, since it was
// listed). Its archive bit is its target's, counted and backed up where the
// target lies: nothing done through the link moves its directory's count.
bool IsLink(FileService& fs, std::string_view path);

}  // namespace engine
}  // namespace gp
