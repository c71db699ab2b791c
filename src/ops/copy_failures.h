#pragma once
// What the user is told when a back-up copy fails, and whether the batch
// goes on: one table from the step that failed and the host's reason to the
// message that names it. "Max Num of files per directory has been reached"
// is kept for a directory that takes no more entries.

#include "frame/errors.h"

namespace gp {

enum class CopyStep {
  OpenSource,  // the source would not open for reading
  Create,      // the copy could not be made in the destination directory
  Move,        // reading the source or writing the copy failed
  PutInPlace,  // giving the copy its attributes or its name failed
  Attributes,  // storing a file's attributes (a change, a mark as backed up)
};

struct CopyFailure {
  ErrorCode message = ErrorCode::None;  // the message shown
  bool stopsBatch = false;              // later files would fare no better
};

// dosError: the DOS error the failing call left pending. A failure to store
// attributes never stops a batch; its message is None for "not supported",
// which is not shown (AttributeFailureMessage).
CopyFailure CopyFailureFor(CopyStep step, DosError dosError);

// A source whose size or time changed while it was copied: its copy is not
// the file that would be marked backed up. Files after it still copy.
inline constexpr CopyFailure kSourceChangedFailure{ErrorCode::SourceChanged, false};

}  // namespace gp
