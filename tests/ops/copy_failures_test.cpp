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

TEST(CopyFailures, EachReasonHasTheMessageThatNamesIt) {
  struct Case {
    CopyStep step;
    int dosError;
    int message;
    bool stops;
  };
  const Case cases[] = {
      {CopyStep::Create, doserr::DiskFull, errcode::DirectoryFull, true},
      {CopyStep::Move, doserr::DiskFull, errcode::NotEnoughSpace, true},
      {CopyStep::PutInPlace, doserr::DiskFull, errcode::NotEnoughSpace, true},
      {CopyStep::OpenSource, doserr::AccessDenied, errcode::CannotOpenFile, true},
      {CopyStep::OpenSource, doserr::FileNotFound, errcode::CannotOpenFile, true},
      {CopyStep::OpenSource, doserr::PathNotFound, errcode::CannotOpenFile, true},
      {CopyStep::OpenSource, doserr::NotReady, errcode::DriveNotReady, true},
      {CopyStep::Create, doserr::AccessDenied, errcode::CannotWriteThere, true},
      {CopyStep::Create, doserr::PathNotFound, errcode::DestinationGone, true},
      {CopyStep::Create, doserr::WriteProtect, errcode::WriteProtected, true},
      {CopyStep::Create, doserr::NotReady, errcode::DriveNotReady, true},
      {CopyStep::Create, doserr::IsDirectory, errcode::DirectoryInTheWay, false},
      {CopyStep::Create, doserr::LinkOutOfDrive, errcode::LinkInTheWay, false},
      {CopyStep::Create, doserr::SameFile, errcode::CopyOntoItself, false},
      {CopyStep::Move, doserr::ReadFault, errcode::CannotReadFile, false},
      {CopyStep::Move, doserr::WriteFault, errcode::CannotWriteCopy, true},
      {CopyStep::Move, doserr::FileTooLarge, errcode::FileTooLarge, false},
      {CopyStep::Move, doserr::WriteProtect, errcode::WriteProtected, true},
      {CopyStep::PutInPlace, doserr::AccessDenied, errcode::CannotWriteThere, true},
      {CopyStep::PutInPlace, doserr::GeneralFailure, errcode::CannotWriteCopy, true},
      {CopyStep::PutInPlace, doserr::FileProtected, errcode::FileProtected, false},
      {CopyStep::PutInPlace, doserr::TimeNotKept, errcode::TimeNotKept, true},
      {CopyStep::Attributes, doserr::WriteProtect, errcode::DiskWriteProtected, false},
      {CopyStep::Attributes, doserr::FileProtected, errcode::FileProtected, false},
      {CopyStep::Attributes, doserr::DiskFull, errcode::DiskFull, false},
      {CopyStep::Attributes, doserr::NotReady, errcode::DriveNotReady, false},
      {CopyStep::Attributes, doserr::AccessDenied, errcode::AttributesNotChanged, false},
      {CopyStep::Attributes, doserr::GeneralFailure, errcode::AttributesNotChanged, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("step " + std::to_string(static_cast<int>(k.step)) + ", DOS error " +
                 std::to_string(k.dosError));
    const CopyFailure failure = CopyFailureFor(k.step, k.dosError);
    EXPECT_EQ(failure.message, k.message) << ErrorText(failure.message);
    EXPECT_EQ(failure.stopsBatch, k.stops);
    EXPECT_FALSE(ErrorText(failure.message).empty());
  }
}

TEST(CopyFailures, OnlyAFullDirectoryIsCalledOne) {
  for (CopyStep step : {CopyStep::OpenSource, CopyStep::Create, CopyStep::Move, CopyStep::PutInPlace}) {
    for (int e = 0; e < 0x110; ++e) {
      const bool fullDirectory = step == CopyStep::Create && e == doserr::DiskFull;
      EXPECT_EQ(CopyFailureFor(step, e).message == errcode::DirectoryFull, fullDirectory)
          << "step " << static_cast<int>(step) << ", DOS error " << e;
    }
  }
}

// A failure to store attributes is never shown as lack of space, and
// "not supported" (which the host layer works around) is not shown at all.
TEST(CopyFailures, AttributeFailuresNameTheirCause) {
  EXPECT_EQ(CopyFailureFor(CopyStep::Attributes, doserr::NotSupported).message, 0);
  for (int e = 1; e < 0x110; ++e) {
    const CopyFailure failure = CopyFailureFor(CopyStep::Attributes, e);
    EXPECT_NE(failure.message, errcode::NotEnoughSpace) << e;
    EXPECT_FALSE(failure.stopsBatch) << e;
    if (e != doserr::NotSupported) {
      EXPECT_FALSE(ErrorText(failure.message).empty()) << e;
    }
  }
}

}  // namespace
}  // namespace gp
