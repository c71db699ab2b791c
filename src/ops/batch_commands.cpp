/*
 * Prepares the directory screen's list for a batch, runs it and puts the screen back. NoneTagged
 * has to be settled before the batch starts, since it decides between the highlighted file and the
 * tagged ones. The global delete lends the list a chain of matches for the length of its run, with
 * GdsMode set meanwhile.
 */
#include "ops/batch_commands.h"

#include <optional>
#include <utility>

#include "files/directory_key_table.h"
#include "files/directory_state.h"
#include "files/file_list_load.h"
#include "files/file_list_screen.h"
#include "frame/errors.h"
#include "ops/batch.h"
#include "ops/copy_engine.h"
#include "ops/destination_browser.h"
#include "ops/other_drive_destination.h"
#include "tree/drives.h"
#include "ui/primitives.h"
#include "ui/prompts.h"

namespace gp {

namespace {

// The list again where the message box covered it.
void RedrawList(Pen pen, const FileList& list) {
  RedrawListColumns(pen);
  DrawFileRows(pen, list.Top, list.CurRow);
}

void PrepareBatch(FileList& list) { list.NoneTagged = list.TaggedCount == 0; }

}  // namespace

void CommandCopy(Machine& m, FrameState& frame, TreeState& tree, const DirectoryState& dir,
                 FileList& list) {
  const Pen pen = PenOf(m, frame);
  PrepareBatch(list);
  const std::optional<char> answer = AskDriveLetter(m, frame, prompt::CopyDrive, false);
  // No letter means no batch screen was drawn, so restoring the list area is enough.
  if (!answer) {
    RedrawList(pen, list);
    return;
  }

  const char letter = *answer;
  if (letter == frame.CurrentDrive) {
    CopyDestination destination{letter, {}, nullptr};
    // The browser fills in the directory and returns true when it is left without a choice; the
    // batch is then skipped, but the full redraw below still follows.
    if (!BrowseDestination(m, frame, tree, destination))
      RunBatch(m, frame, tree, list, BatchKind::Copy, destination);
  } else {
    const CopyDestination destination = OtherDriveDestination(tree, letter);
    if (frame.settings.CopyImmediate && (letter == 'A' || letter == 'B'))
      RunImmediateCopy(m, frame, tree, list, destination);
    else
      RunBatch(m, frame, tree, list, BatchKind::Copy, destination);
  }
  RedrawDirectoryScreen(PenOf(m, frame), frame, dir, list);
}

// The redraw is needed even after ESC in the review, because the batch screen has already replaced
// this one.
void CommandErase(Machine& m, FrameState& frame, TreeState& tree, const DirectoryState& dir,
                  FileList& list) {
  PrepareBatch(list);
  RunBatch(m, frame, tree, list, BatchKind::Erase, CopyDestination{});
  RedrawDirectoryScreen(PenOf(m, frame), frame, dir, list);
}

void CommandClearArchive(Machine& m, FrameState& frame, TreeState& tree, const DirectoryState& dir,
                         FileList& list) {
  PrepareBatch(list);
  RunBatch(m, frame, tree, list, BatchKind::ClearArchive, CopyDestination{});
  RedrawDirectoryScreen(PenOf(m, frame), frame, dir, list);
}

void CommandGlobalDelete(Machine& m, FrameState& frame, TreeState& tree, DirectoryState& dir,
                         FileList& list) {
  const Pen pen = PenOf(m, frame);
  list.GdsMode = true;
  // Makes the batch go through the tagged entries of the matches rather than one highlighted file.
  list.NoneTagged = false;
  // The list and its cursor are set aside while the matches are the list.
  FileEntry* const current = list.Current;
  FileEntry* const top = list.Top;
  const int curRow = list.CurRow;
  FileChain aside = TakeChain(list);
  AdoptChain(list, BuildGdsList(m, frame));

  if (list.Head == nullptr) {
    DrawMessageBox(pen);
    ShowError(m, frame, ErrorCode::NoFileMatched);
    FreeFileList(list);
    AdoptChain(list, std::move(aside));
    // These pointers hold good again because the very entries they point to are back in the list,
    // none of them freed.
    list.Current = current;
    list.Top = top;
    list.CurRow = curRow;
    ClearMessageBox(pen);
    RedrawList(pen, list);
  } else {
    // The cursor still refers to the entries set aside, so it must move to the matches before
    // those are freed.
    HomeCursor(list);
    RunBatch(m, frame, tree, list, BatchKind::Erase, CopyDestination{});
    // The old entries are not put back, as some may name files just erased; the reload builds the
    // list anew.
    FreeFileList(aside);
    ReloadFileList(m, frame, dir, list);
    RedrawDirectoryScreen(PenOf(m, frame), frame, dir, list);
  }
  // Both branches end here: left set, it would keep a later erase with nothing tagged from taking
  // the highlighted file.
  list.GdsMode = false;
}

}  // namespace gp
