/*
 * Shared steps that turn file-service results into one outcome and route failures to the screen or
 * the ledger. Outcome reads the pending error after a call, and the other checks here build on it.
 * Errors go to the ledger's fault list where there is one, otherwise to a message box.
 */
#include "ops/engine_steps.h"

#include "dos/dos_types.h"
#include "dos/file_service.h"
#include "frame/errors.h"
#include "frame/frame_state.h"
#include "ops/copy_engine.h"
#include "ops/copy_failures.h"
#include "tree/tree_types.h"
#include "ui/machine.h"
#include "ui/primitives.h"

namespace gp::engine {

void ShowBoxError(Machine& m, const FrameState& frame, ErrorCode errorCode, std::string_view reason,
                  bool reasonShown) {
  const Pen pen = PenOf(m, frame);
  DrawMessageBox(pen);
  if (reasonShown) {
    ShowErrorWithReason(m, frame, errorCode, reason);
  } else {
    ShowError(m, frame, errorCode);
  }
  ClearMessageBox(pen);
}

void ShowEngineError(Machine& m, const FrameState& frame, CopyLedger& ledger, FileEntry* entry,
                     ErrorCode errorCode, std::string_view reason, bool reasonShown) {
  if (ledger.Faults != nullptr) {
    // The reason is copied into a string, as the fault is told long after the viewed text may have
    // gone. reasonShown plays no part on this path.
    ledger.Faults->push_back(CopyFault{entry, errorCode, std::string(reason)});
    return;
  }
  ShowBoxError(m, frame, errorCode, reason, reasonShown);
}

// A pending error counts as failure even when the call reported success, and a failed call with
// nothing pending becomes GeneralFailure, so None always means that both agree.
DosError Outcome(FileService& fs, bool succeeded) {
  const DosError pending = fs.IoErrorCode();
  if (!succeeded && pending == DosError::None) return DosError::GeneralFailure;
  return pending;
}

bool Succeeds(FileService& fs, bool succeeded) { return Outcome(fs, succeeded) == DosError::None; }

bool AttributesStored(Machine& m, const FrameState& frame, CopyLedger* ledger, FileEntry* entry,
                      bool succeeded) {
  const DosError failure = Outcome(m.fs, succeeded);
  if (failure == DosError::None) return true;
  // An error without a message is not shown, yet the result is still false.
  if (const ErrorCode message = CopyFailureFor(CopyStep::Attributes, failure).message;
      message != ErrorCode::None) {
    if (ledger != nullptr) {
      ShowEngineError(m, frame, *ledger, entry, message, m.fs.FailureReason(), true);
    } else {
      ShowBoxError(m, frame, message, m.fs.FailureReason(), true);
    }
  }
  return false;
}

// No separator is added, so the directory must already end in a backslash.
std::string PathIn(std::string_view directory, std::string_view name) {
  std::string path;
  path.reserve(directory.size() + name.size());
  path.append(directory).append(name);
  return path;
}

std::optional<PathAndAttr> PathAndAttributes(FileService& fs, const DirNode& directory,
                                             std::string_view name) {
  PathAndAttr file{PathIn(directory.Path, name)};
  if (file.path.empty() || !Succeeds(fs, fs.GetAttributes(file.path, file.attributes)))
    return std::nullopt;
  return file;
}

// A kind that cannot be read counts as no link.
bool IsLink(FileService& fs, std::string_view path) {
  EntryKind kind = EntryKind::None;
  return Succeeds(fs, fs.GetEntryKind(path, kind)) && kind == EntryKind::Link;
}

}  // namespace gp::engine
