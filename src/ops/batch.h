#pragma once
// Batches: one file operation over the tagged files of the directory screen's
// list, or over the highlighted file when nothing is tagged (the caller sets
// NoneTagged just before). The files are listed for review, the run goes
// file by file with ESC polled between files (the file in hand is always
// finished), and the results are written back into the list: a copied or
// archive-cleared file gets its Done mark and loses its tag, an erased file
// leaves the list. An entry changes, and a count moves, only for a file the
// engine reports done on disk; the rest stay tagged.
//
// The source directory is the directory under the tree cursor in the active
// grid, whose Path names the directory of the list. The caller redraws the
// directory screen afterwards.

#include "ops/batch_kind.h"
#include "ops/copy_engine.h"

namespace gp {

struct FrameState;
struct Machine;
struct TreeState;
struct FileList;

// Copy, Erase or ClearArchive, with the review. A copy batch works on its own
// copy of `destination`; D in the review of a copy to CurrentDrive picks
// another directory in the destination browser (ESC there ends the batch with
// nothing done). `destination` is read only by the copy kind.
void RunBatch(Machine& m, FrameState& frame, TreeState& tree, FileList& list, BatchKind kind,
              const CopyDestination& destination);

// The copy without review, for "Immediate" copies to a floppy.
void RunImmediateCopy(Machine& m, FrameState& frame, TreeState& tree, FileList& list,
                      const CopyDestination& destination);

}  // namespace gp
