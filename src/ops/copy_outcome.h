#pragma once
// What came of one back-up copy, as the copy engine gives it back, and its
// telling: the engine copies and draws nothing; the batch that asked for
// the copy shows the failure (or keeps it for its end) and stops where it
// says so.

#include <string>

#include "frame/errors.h"

namespace gp {

struct Machine;
struct FrameState;
struct BatchStop;
struct CopyLedger;

struct CopyOutcome {
  bool copied = false;
  // Where not copied: the message to tell, the host's words
  // for what failed (empty where the message says it all), and whether the
  // files after it would fare no better.
  ErrorCode message = ErrorCode::None;
  std::string reason;
  bool stopsBatch = false;
};

// Tells a copy that failed: in a message box, or, where the run keeps its
// failures for the end (ledger.Faults), noted there for the ledger's
// entry; raises `stop` where the failure stops the batch. True where the
// file was copied.
bool TellCopy(Machine& m, const FrameState& frame, BatchStop& stop, CopyLedger& ledger,
              const CopyOutcome& outcome);

}  // namespace gp
