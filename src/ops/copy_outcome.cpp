/*
 * Turns the outcome of one copy into a message or a ledger note, and into the batch's stop flag.
 */
#include "ops/copy_outcome.h"

#include "ops/copy_engine.h"
#include "ops/engine_steps.h"

namespace gp {

bool TellCopy(Machine& m, const FrameState& frame, BatchStop& stop, CopyLedger& ledger,
              const CopyOutcome& outcome) {
  if (outcome.copied) return true;
  engine::ShowEngineError(m, frame, ledger, ledger.Entry, outcome.message, outcome.reason);
  // Raised but never lowered here, so a later good copy leaves an earlier stop standing.
  if (outcome.stopsBatch) stop.Raised = true;
  return false;
}

bool CopyOneFile(Machine& m, const FrameState& frame, DirNode& source, std::string_view name,
                 const CopyDestination& destination, BatchStop& stop, CopyLedger& ledger,
                 const CopyProgress& progress) {
  return TellCopy(m, frame, stop, ledger, CopyFile(m, source, name, destination, ledger, progress));
}

}  // namespace gp
