#include "ops/copy_failures.h"

#include <array>
#include <optional>

#include "dos/dos_types.h"
#include "frame/errors.h"

namespace gp {
namespace {

struct Rule {
  std::optional<CopyStep> step;  // none: at every step the rule applies to
  DosError dosError;
  CopyFailure failure;
  bool destination = true;  // about the copy's side: not for the source's opening
};

// The first rule that fits wins; the step-bound ones come first.
constexpr std::array kRules = {
    // A create that finds no room has no room for the entry itself: the
    // directory is full (a FAT root, a file system out of inodes), since
    // the space for the bytes was checked before.
    Rule{CopyStep::Create, DosError::DiskFull, {ErrorCode::DirectoryFull, true}},
    Rule{CopyStep::Move, DosError::ReadFault, {ErrorCode::CannotReadFile, false}, false},
    Rule{std::nullopt, DosError::NotReady, {ErrorCode::DriveNotReady, true}, false},
    Rule{std::nullopt, DosError::DiskFull, {ErrorCode::NotEnoughSpace, true}},
    Rule{std::nullopt, DosError::WriteProtect, {ErrorCode::WriteProtected, true}},
    Rule{std::nullopt, DosError::AccessDenied, {ErrorCode::CannotWriteThere, true}},
    Rule{std::nullopt, DosError::PathNotFound, {ErrorCode::DestinationGone, true}},
    // The medium went from under the destination's path: nothing that goes
    // on there would count.
    Rule{std::nullopt, DosError::DestinationGone, {ErrorCode::DestinationWentAway, true}},
    Rule{std::nullopt, DosError::IsDirectory, {ErrorCode::DirectoryInTheWay, false}},
    Rule{std::nullopt, DosError::LinkOutOfDrive, {ErrorCode::LinkInTheWay, false}},
    Rule{std::nullopt, DosError::SameFile, {ErrorCode::CopyOntoItself, false}},
    Rule{std::nullopt, DosError::FileTooLarge, {ErrorCode::FileTooLarge, false}},
    // An older back-up that is immutable: the files after it may fare better.
    Rule{std::nullopt, DosError::FileProtected, {ErrorCode::FileProtected, false}},
    // A drive that drops the times it is given drops every copy's.
    Rule{std::nullopt, DosError::TimeNotKept, {ErrorCode::TimeNotKept, true}},
};

}  // namespace

CopyFailure CopyFailureFor(CopyStep step, DosError dosError) {
  if (step == CopyStep::Attributes) return {AttributeFailureMessage(dosError), false};
  for (const Rule& rule : kRules) {
    if (rule.step && *rule.step != step) continue;
    if (rule.destination && step == CopyStep::OpenSource) continue;
    if (rule.dosError == dosError) return rule.failure;
  }
  // Anything else: a source that cannot be opened, or a copy that cannot
  // be written.
  if (step == CopyStep::OpenSource) return {ErrorCode::CannotOpenFile, true};
  return {ErrorCode::CannotWriteCopy, true};
}

}  // namespace gp
