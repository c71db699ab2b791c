// What a failed copy says and whether the batch goes on, for each step and
// host reason: every message names what happened, and "Max Num of files per
// directory has been reached" is left for a directory that is full.

#include <gtest/gtest.h>

#include <string>

#include "dos/dos_types.h"
#include "frame/errors.h"
#include "ops/copy_failures.h"

namespace gp {
namespace {

// Runs CopyFailureFor over a table of step and DOS error pairs, checking both halves of the
// result: the message and whether the batch ends. The step matters as much as the error: DiskFull
// gives DirectoryFull at Create, NotEnoughSpace at Move and PutInPlace, and DiskFull at
// Attributes.
TEST(CopyFailures, EachReasonHasTheMessageThatNamesIt) {
  struct Case {
    CopyStep step;
    DosError dosError;
    ErrorCode message;
    // True when the failure ends the whole batch, false when the run goes on with the next file. A
    // ReadFault at Move is false, a WriteFault at the same step true.
    bool stops;
  };
  const Case cases[] = {
      {CopyStep::Create, DosError::DiskFull, ErrorCode::DirectoryFull, true},
      {CopyStep::Move, DosError::DiskFull, ErrorCode::NotEnoughSpace, true},
      {CopyStep::PutInPlace, DosError::DiskFull, ErrorCode::NotEnoughSpace, true},
      {CopyStep::OpenSource, DosError::AccessDenied, ErrorCode::CannotOpenFile, true},
      {CopyStep::OpenSource, DosError::FileNotFound, ErrorCode::CannotOpenFile, true},
      {CopyStep::OpenSource, DosError::PathNotFound, ErrorCode::CannotOpenFile, true},
      {CopyStep::OpenSource, DosError::NotReady, ErrorCode::DriveNotReady, true},
      {CopyStep::Create, DosError::AccessDenied, ErrorCode::CannotWriteThere, true},
      {CopyStep::Create, DosError::PathNotFound, ErrorCode::DestinationGone, true},
      {CopyStep::Create, DosError::WriteProtect, ErrorCode::WriteProtected, true},
      {CopyStep::Create, DosError::NotReady, ErrorCode::DriveNotReady, true},
      {CopyStep::Create, DosError::IsDirectory, ErrorCode::DirectoryInTheWay, false},
      {CopyStep::Create, DosError::LinkOutOfDrive, ErrorCode::LinkInTheWay, false},
      {CopyStep::Create, DosError::SameFile, ErrorCode::CopyOntoItself, false},
      {CopyStep::Move, DosError::ReadFault, ErrorCode::CannotReadFile, false},
      {CopyStep::Move, DosError::WriteFault, ErrorCode::CannotWriteCopy, true},
      {CopyStep::Move, DosError::FileTooLarge, ErrorCode::FileTooLarge, false},
      {CopyStep::Move, DosError::WriteProtect, ErrorCode::WriteProtected, true},
      {CopyStep::PutInPlace, DosError::AccessDenied, ErrorCode::CannotWriteThere, true},
      {CopyStep::PutInPlace, DosError::GeneralFailure, ErrorCode::CannotWriteCopy, true},
      {CopyStep::PutInPlace, DosError::FileProtected, ErrorCode::FileProtected, false},
      {CopyStep::PutInPlace, DosError::TimeNotKept, ErrorCode::TimeNotKept, true},
      {CopyStep::Attributes, DosError::WriteProtect, ErrorCode::DiskWriteProtected, false},
      {CopyStep::Attributes, DosError::FileProtected, ErrorCode::FileProtected, false},
      {CopyStep::Attributes, DosError::DiskFull, ErrorCode::DiskFull, false},
      {CopyStep::Attributes, DosError::NotReady, ErrorCode::DriveNotReady, false},
      {CopyStep::Attributes, DosError::AccessDenied, ErrorCode::AttributesNotChanged, false},
      {CopyStep::Attributes, DosError::GeneralFailure, ErrorCode::AttributesNotChanged, false},
  };
  for (const Case& k : cases) {
    // The rows carry no label, so a failing one is found by its step value and DOS error number.
    SCOPED_TRACE("step " + std::to_string(static_cast<int>(k.step)) + ", DOS error " +
                 std::to_string(DosErrorNumber(k.dosError)));
    const CopyFailure failure = CopyFailureFor(k.step, k.dosError);
    EXPECT_EQ(failure.message, k.message) << ErrorText(failure.message);
    EXPECT_EQ(failure.stopsBatch, k.stops);
    // Holds for each row, so a code added to the table without a text of its own fails here.
    EXPECT_FALSE(ErrorText(failure.message).empty());
  }
}

// Attributes is left out of the steps because the next test sweeps it with rules of its own.
TEST(CopyFailures, OnlyAFullDirectoryIsCalledOne) {
  for (CopyStep step : {CopyStep::OpenSource, CopyStep::Create, CopyStep::Move, CopyStep::PutInPlace}) {
    // Numbers 0 to 271 are tried, so errors absent from the table above are covered too.
    for (int number = 0; number < 0x110; ++number) {
      const auto e = static_cast<DosError>(number);
      const bool fullDirectory = step == CopyStep::Create && e == DosError::DiskFull;
      // Comparing two booleans checks both directions: Create with DiskFull must give
      // DirectoryFull, and no other pair tried may give it.
      EXPECT_EQ(CopyFailureFor(step, e).message == ErrorCode::DirectoryFull, fullDirectory)
          << "step " << static_cast<int>(step) << ", DOS error " << number;
    }
  }
}

// A failure to store attributes is never shown as lack of space, and
// "not supported" (which the host layer works around) is not shown at all.
TEST(CopyFailures, AttributeFailuresNameTheirCause) {
  EXPECT_EQ(CopyFailureFor(CopyStep::Attributes, DosError::NotSupported).message, ErrorCode::None);
  // Starts at 1, unlike the sweep above, so nothing is demanded here of number 0, such as having a
  // text.
  for (int number = 1; number < 0x110; ++number) {
    const auto e = static_cast<DosError>(number);
    const CopyFailure failure = CopyFailureFor(CopyStep::Attributes, e);
    EXPECT_NE(failure.message, ErrorCode::NotEnoughSpace) << number;
    // Checked before the exception below, so NotSupported must not stop the batch either.
    EXPECT_FALSE(failure.stopsBatch) << number;
    // NotSupported is exempt because its message is ErrorCode::None, as checked before the loop;
    // every other number tried needs a text to show.
    if (e != DosError::NotSupported) {
      EXPECT_FALSE(ErrorText(failure.message).empty()) << number;
    }
  }
}

}  // namespace
}  // namespace gp
