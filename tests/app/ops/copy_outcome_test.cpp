// The copy engine gives back what came of a copy and shows nothing; the
// batch's telling shows it, or keeps it for a run that tells its failures
// at the end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/file_list.h"
#include "frame/errors.h"
#include "ops/copy_outcome.h"
#include "ops/engine_fixture.h"

namespace gp::test {
namespace {

using CopyOutcomeTest = EngineTest;

// Each way a copy fails, as its outcome says it, with nothing on the
// screen, no stop raised and the source as it was.
TEST_F(CopyOutcomeTest, TheEngineShowsNothingAndSaysWhatFailed) {
  Source("RO.TXT", "new");
  a.WriteFile("RO.TXT", "old back-up");
  ASSERT_TRUE(fs->SetAttributes("A:\\RO.TXT", attr::ReadOnly));
  Source("NOTES", "text");
  a.MakeDir("NOTES");
  Source("EMPTY.TXT", "");
  struct Case {
    const char* name;
    CopyDestination to;
    ErrorCode message;
    bool stops;
  };
  const Case cases[] = {
      {"GONE.TXT", ToA(), ErrorCode::IllegalFile, false},
      {"RO.TXT", ToA(), ErrorCode::OverwriteReadOnly, false},
      {"NOTES", ToA(), ErrorCode::DirectoryInTheWay, false},
      {"EMPTY.TXT", CopyDestination{'Q', "Q:\\", nullptr}, ErrorCode::NotEnoughSpace, true},
  };
  const int shown = display.ShowCount();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CopyLedger own;  // the room of one destination
    const CopyOutcome outcome = CopyFile(p->m, docs, k.name, k.to, own);
    EXPECT_TRUE(own.Pending.empty());
    EXPECT_FALSE(outcome.copied);
    EXPECT_EQ(outcome.message, k.message);
    EXPECT_EQ(outcome.stopsBatch, k.stops);
  }
  EXPECT_EQ(display.ShowCount(), shown);
  EXPECT_EQ(Messages(), 0u);
  EXPECT_FALSE(stop.Raised);
  EXPECT_EQ(a.ReadFile("RO.TXT"), "old back-up");
  EXPECT_EQ(docs.ArchiveCount, 5);
}

// A good copy waits in the ledger; telling it shows nothing. A failure
// told is shown and stops the batch where it says so, or, where the run
// keeps its failures, is noted for the ledger's entry with the host's words.
TEST_F(CopyOutcomeTest, TellingShowsOrKeepsTheFailure) {
  Source("A.TXT", "alpha");
  const CopyOutcome good = CopyFile(p->m, docs, "A.TXT", ToA(), ledger);
  EXPECT_TRUE(good.copied);
  ASSERT_EQ(ledger.Pending.size(), 1u);
  EXPECT_TRUE(TellCopy(p->m, p->frame, stop, ledger, good));
  EXPECT_EQ(Messages(), 0u);

  const CopyOutcome full{false, ErrorCode::NotEnoughSpace, "no room", true};
  EXPECT_FALSE(TellCopy(p->m, p->frame, stop, ledger, full));
  EXPECT_EQ(Messages(), 1u);
  EXPECT_TRUE(stop.Raised);

  stop.Raised = false;
  std::vector<CopyFault> faults;
  FileEntry entry;
  ledger.Faults = &faults;
  ledger.Entry = &entry;
  const CopyOutcome changed{false, ErrorCode::SourceChanged, "grew", false};
  EXPECT_FALSE(TellCopy(p->m, p->frame, stop, ledger, changed));
  EXPECT_EQ(Messages(), 1u);
  EXPECT_FALSE(stop.Raised);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].Entry, &entry);
  EXPECT_EQ(faults[0].Message, ErrorCode::SourceChanged);
  EXPECT_EQ(faults[0].Reason, "grew");
  ledger.Faults = nullptr;
  SettleCopies(p->m, p->frame, ledger);
}

}  // namespace
}  // namespace gp::test
