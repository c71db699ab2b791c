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

void CommandCopy(DirectoryParts p, FileList& list) {
  PrepareBatch(list);
  const std::optional<char> answer = AskDriveLetter(p.m, p.frame, prompt::CopyDrive, false);
  if (!answer) {
    RedrawList(p.pen(), list);
    return;
  }

  const char letter = *answer;
  if (letter == p.frame.CurrentDrive) {
    CopyDestination destination{letter, {}, nullptr};
    if (!BrowseDestination(p.m, p.frame, p.tree, destination))
      RunBatch(p.m, p.frame, p.tree, list, BatchKind::Copy, destination);
  } else {
    const CopyDestination destination = OtherDriveDestination(p.tree, letter);
    if (p.frame.settings.CopyImmediate && (letter == 'A' || letter == 'B'))
      RunImmediateCopy(p.m, p.frame, p.tree, list, destination);
    else
      RunBatch(p.m, p.frame, p.tree, list, BatchKind::Copy, destination);
  }
  RedrawDirectoryScreen(p.pen(), p.frame, p.dir, list);
}

void CommandErase(DirectoryParts p, FileList& list) {
  PrepareBatch(list);
  RunBatch(p.m, p.frame, p.tree, list, BatchKind::Erase, CopyDestination{});
  RedrawDirectoryScreen(p.pen(), p.frame, p.dir, list);
}

void CommandClearArchive(DirectoryParts p, FileList& list) {
  PrepareBatch(list);
  RunBatch(p.m, p.frame, p.tree, list, BatchKind::ClearArchive, CopyDestination{});
  RedrawDirectoryScreen(p.pen(), p.frame, p.dir, list);
}

void CommandGlobalDelete(DirectoryParts p, FileList& list) {
  list.GdsMode = true;
  list.NoneTagged = false;
  // The list and its cursor are set aside while the matches are the list.
  FileEntry* const current = list.Current;
  FileEntry* const top = list.Top;
  const int curRow = list.CurRow;
  FileChain aside = TakeChain(list);
  AdoptChain(list, BuildGdsList(p.m, p.frame));

  if (list.Head == nullptr) {
    DrawMessageBox(p.pen());
    ShowError(p.m, p.frame, ErrorCode::NoFileMatched);
    FreeFileList(list);
    AdoptChain(list, std::move(aside));
    list.Current = current;
    list.Top = top;
    list.CurRow = curRow;
    ClearMessageBox(p.pen());
    RedrawList(p.pen(), list);
  } else {
    HomeCursor(list);
    RunBatch(p.m, p.frame, p.tree, list, BatchKind::Erase, CopyDestination{});
    FreeFileList(aside);
    ReloadFileList(p.m, p.frame, p.dir, list);
    RedrawDirectoryScreen(p.pen(), p.frame, p.dir, list);
  }
  list.GdsMode = false;
}

}  // namespace gp
