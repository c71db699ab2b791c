#include "ops/copy_failures.h"

#include <array>
#include <optional>

#include "dos/dos_types.h"
#include "frame/errors.h"

namespace gp {
namespace {

struct Rule {
  std::optional<CopyStep> step;  // none: at every step the rule applies to
  int dosError;
  CopyFailure failure;
  bool destination = true;  // about the copy's side: not for the source's opening
};

// The first rule that fits wins; the step-bound ones come first.
constexpr std::array kRules = {
    // A create that finds no room has no room for the entry itself: the
    // directory is full (a FAT root, a file system out of inodes), since
    // the space for the bytes was checked before.
    Rule{CopyStep::Create, doserr::DiskFull, {errcode::DirectoryFull, true}},
    Rule{CopyStep::Move, doserr::ReadFault, {errcode::CannotReadFile, false}, false},
    Rule{std::nullopt, doserr::NotReady, {errcode::DriveNotReady, true}, false},
    Rule{std::nullopt, doserr::DiskFull, {errcode::NotEnoughSpace, true}},
    Rule{std::nullopt, doserr::WriteProtect, {errcode::WriteProtected, true}},
    Rule{std::nullopt, doserr::AccessDenied, {errcode::CannotWriteThere, true}},
    Rule{std::nullopt, doserr::PathNotFound, {errcode::DestinationGone, true}},
    // The medium went from under the destination's path: nothing that goes
    // on there would count.
    Rule{std::nullopt, doserr::DestinationGone, {errcode::DestinationWentAway, true}},
    Rule{std::nullopt, doserr::IsDirectory, {errcode::DirectoryInTheWay, false}},
    Rule{std::nullopt, doserr::LinkOutOfDrive, {errcode::LinkInTheWay, false}},
    Rule{std::nullopt, doserr::SameFile, {errcode::CopyOntoItself, false}},
    Rule{std::nullopt, doserr::FileTooLarge, {errcode::FileTooLarge, false}},
    // An older back-up that is immutable: the files after it may fare better.
    Rule{std::nullopt, doserr::FileProtected, {errcode::FileProtected, false}},
    // A drive that drops the times it is given drops every copy's.
    Rule{std::nullopt, doserr::TimeNotKept, {errcode::TimeNotKept, true}},
};

}  // namespace

CopyFailure CopyFailureFor(CopyStep step, int dosError) {
  if (step == CopyStep::Attributes) return {AttributeFailureMessage(dosError), false};
  for (const Rule& rule : kRules) {
    if (rule.step && *rule.step != step) continue;
    if (rule.destination && step == CopyStep::OpenSource) continue;
    if (rule.dosError == dosError) return rule.failure;
  }
  // Anything else: a source that cannot be opened, or a copy that cannot
  // be written.
  if (step == CopyStep::OpenSource) return {errcode::CannotOpenFile, true};
  return {errcode::CannotWriteCopy, true};
}

}  // namespace gp
