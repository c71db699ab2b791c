/*
 * Carries out copy, erase, clear archive and global delete over the directory screen's file list.
 * A command settles the list's flags and the destination, hands the work to a batch run and then
 * redraws the screen. Global delete puts its matches in the list's place for the run, so the same
 * erase batch serves it.
 */
#include "files/batch_commands.h"

#include <optional>
#include <utility>

#include "files/directory_commands.h"
#include "files/file_list_load.h"
#include "files/file_list_screen.h"
#include "files/other_drive_destination.h"
#include "frame/errors.h"
#include "frame/program.h"
#include "ops/batch.h"
#include "ops/copy_engine.h"
#include "ops/destination_browser.h"
#include "tree/drives.h"
#include "ui/primitives.h"
#include "ui/prompts.h"

namespace gp {

namespace {

// The list again where the message box covered it.
void RedrawList(Program& p, const FileList& list) {
  RedrawListColumns(p);
  DrawFileRows(p, list.Top, list.CurRow);
}

void PrepareBatch(FileList& list) { list.NoneTagged = list.TaggedCount == 0; }

}  // namespace

void CommandCopy(Program& p, FileList& list) {
  PrepareBatch(list);
  const std::optional<char> answer = AskDriveLetter(p, prompt::CopyDrive, false);
  if (!answer) {
    RedrawList(p, list);
    return;
  }

  const char letter = *answer;
  if (letter == p.CurrentDrive) {
    CopyDestination destination{letter, {}, nullptr};
    // A true result from the browser skips the batch, but the redraw below still follows.
    if (!BrowseDestination(p, destination)) RunBatch(p, list, BatchKind::Copy, destination);
  } else {
    const CopyDestination destination = OtherDriveDestination(p, letter);
    // Immediate copy needs both the setting and drive A or B; 'D' takes the ordinary batch even
    // with the setting on.
    if (p.settings.CopyImmediate && (letter == 'A' || letter == 'B'))
      RunImmediateCopy(p, list, destination);
    else
      RunBatch(p, list, BatchKind::Copy, destination);
  }
  RedrawDirectoryScreen(p, list);
}

void CommandErase(Program& p, FileList& list) {
  PrepareBatch(list);
  RunBatch(p, list, BatchKind::Erase, CopyDestination{});
  RedrawDirectoryScreen(p, list);
}

void CommandClearArchive(Program& p, FileList& list) {
  PrepareBatch(list);
  RunBatch(p, list, BatchKind::ClearArchive, CopyDestination{});
  RedrawDirectoryScreen(p, list);
}

void CommandGlobalDelete(Program& p, FileList& list) {
  list.GdsMode = true;
  list.NoneTagged = false;
  // The list and its cursor are set aside while the matches are the list.
  FileEntry* const current = list.Current;
  FileEntry* const top = list.Top;
  const int curRow = list.CurRow;
  FileChain aside = TakeChain(list);
  AdoptChain(list, BuildGdsList(p));

  if (list.Head == nullptr) {
    DrawMessageBox(p);
    ShowError(p, errcode::NoFileMatched);
    FreeFileList(list);
    AdoptChain(list, std::move(aside));
    // Restored only once the chain is back, since both pointers refer to its entries.
    list.Current = current;
    list.Top = top;
    list.CurRow = curRow;
    ClearMessageBox(p);
    RedrawList(p, list);
  } else {
    HomeCursor(list);
    RunBatch(p, list, BatchKind::Erase, CopyDestination{});
    // The old entries are dropped, not put back: the erase may have removed files they describe,
    // so the directory is read again. `current` and `top` must not be used after this.
    FreeFileList(aside);
    ReloadFileList(p, list);
    RedrawDirectoryScreen(p, list);
  }
  list.GdsMode = false;
}

}  // namespace gp
