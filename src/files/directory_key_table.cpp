#include "files/directory_key_table.h"

#include "files/file_list_load.h"
#include "files/file_list_moves.h"
#include "files/file_list_screen.h"
#include "files/rename_panel.h"
#include "files/search_pattern_panel.h"
#include "frame/errors.h"
#include "help/help_terminal.h"
#include "help/screen_help.h"
#include "term/screen.h"
#include "tree/cursor_path.h"
#include "tree/drives.h"
#include "ui/key_table.h"
#include "ui/keyboard.h"
#include "ui/primitives.h"

namespace gp {

namespace {

// The cursor keys: the move, then the rows again; the counts as well where
// the move can tag.
template <void (*Move)(FileList&), bool Counts>
void MoveAndDraw(Pen pen, FileList& list) {
  Move(list);
  DrawRows(pen, list);
  if constexpr (Counts) DrawFileCounts(pen, list);
}

void CommandTagAll(Pen pen, FileList& list) {
  TagAll(list);
  DrawFileCounts(pen, list);
  DrawRows(pen, list);
}

// ALL is tied to the switch: OFF shows every file, ON lets ARC, SYS, HID and
// R/O decide.
void CommandArchiveOnly(Machine& m, const FrameState& frame, DirectoryState& dir, FileList& list) {
  dir.ArchiveFilesOnly = !dir.ArchiveFilesOnly;
  dir.DisplayFilter.All = !dir.ArchiveFilesOnly;
  ReloadFileList(m, frame, dir, list);
  const Pen pen = PenOf(m, frame);
  DrawRows(pen, list);
  DrawFileCounts(pen, list);
  DrawArchiveOnlyState(pen, dir.ArchiveFilesOnly);
}

// The drive dialogue is the tree screen's; afterwards the list shows the
// directory the tree cursor is on in the new drive's tree.
void CommandChangeDrive(Machine& m, FrameState& frame, TreeState& tree, DirectoryState& dir,
                        FileList& list) {
  const Pen pen = PenOf(m, frame);
  if (AskAndChangeDrive(m, frame, tree) != DriveChangeResult::Changed) {
    RedrawListColumns(pen);
    DrawRows(pen, list);
    return;
  }
  TakeCurrentPathFromCursor(frame, tree);
  ShowPathLine(pen, frame.CurrentPath, 1, 1);
  ResetListFlags(list);  // first: a refused reload leaves the screen
  ReloadFileList(m, frame, dir, list);
  DrawFileCounts(pen, list);
  ClearMessageBox(pen);
  RedrawListColumns(pen);
  DrawRows(pen, list);
}

void CommandHelp(Machine& m, const FrameState& frame, const DirectoryState& dir, FileList& list) {
  const Pen pen = PenOf(m, frame);
  SetColor(pen, ColorRole::Normal);
  m.con.ClrScr();
  HelpTerminal term(m, frame.settings.CrtColor);
  DirectoryHelp(term);
  RedrawDirectoryScreen(pen, frame, dir, list);
}

// The screen is left, and the program ends through the orderly shut-down.
void CommandQuit(FileList& list) {
  list.QuitRequested = true;
  list.ExitRequested = true;
}

void CommandBackToTree(TreeState& tree, FileList& list) {
  tree.OpenDirectoryFirst = false;  // the tree must not open this screen again
  FreeFileList(list);
  list.ExitRequested = true;
}

constexpr DirectoryCommand kKeyTable[] = {
    {{key::Up, key::CtrlE}, true, Handed<MoveAndDraw<MoveUp, false>>, "up one entry"},
    {{key::Down, key::CtrlX}, true, Handed<MoveAndDraw<MoveDown, true>>, "down one entry"},
    {{key::Space}, true, Handed<MoveAndDraw<ToggleTagAndMoveDown, true>>, "tag, then down"},
    {{key::PgUp, key::CtrlR}, true, Handed<MoveAndDraw<PageUp, false>>, "page up"},
    {{key::PgDn, key::CtrlC}, true, Handed<MoveAndDraw<PageDown, false>>, "page down"},
    {{key::Home}, true, Handed<MoveAndDraw<MoveFirst, false>>, "first entry"},
    {{key::End}, true, Handed<MoveAndDraw<MoveLast, false>>, "last entry"},
    {{'t'}, true, Handed<CommandTagAll>, "tag or untag all"},
    {{'c'}, true, nullptr, "copy", &BatchCommands::Copy},
    {{key::F1, 'e'}, true, nullptr, "erase", &BatchCommands::Erase},
    {{key::F2}, true, nullptr, "clear archive bit", &BatchCommands::ClearArchive},
    {{key::F3}, false, Handed<CommandChangeDrive>, "change drive"},
    {{key::F4, 'a'}, false, Handed<CommandArchiveOnly>, "toggle Archive Only"},
    {{key::F5, 'f'}, false, nullptr, "display filter and attributes", &BatchCommands::FileDisplay},
    {{key::F6, 'x'},
     false,
     nullptr,
     "execute the Global Delete Specification",
     &BatchCommands::GlobalDelete},
    {{key::F7, 's'}, false, Handed<SearchSpecPanel>, "search specification"},
    {{key::F8, 'r'}, true, Handed<RenamePanel>, "rename"},
    {{'v'}, true, nullptr, "view", &BatchCommands::View},
    {{'m'}, false, nullptr, "main menu", &BatchCommands::MainMenu},
    {{'h'}, false, Handed<CommandHelp>, "help"},
    {{'q'}, false, Handed<CommandQuit>, "end the program"},
    {{key::Esc, 'd', key::F10}, false, Handed<CommandBackToTree>, "back to the tree"},
};

}  // namespace

std::span<const DirectoryCommand> DirectoryKeyTable() { return kKeyTable; }

const DirectoryCommand* FindDirectoryCommand(PcKey key) { return FindKey(kKeyTable, key); }

void ReloadFileList(Machine& m, const FrameState& frame, DirectoryState& dir, FileList& list) {
  ReloadFileList(m, frame, dir, list, dir.ArchiveFilesOnly);
}

void ReloadFileList(Machine& m, const FrameState& frame, DirectoryState& dir, FileList& list,
                    bool filter) {
  FreeFileList(list);
  ResetTotals(list);
  if (!LoadFileList(m, frame, dir, list, frame.CurrentPath, filter)) {
    // Refused as the screen's opening refuses it: an empty list would claim
    // the directory holds no files, so the screen is not kept on it either.
    const Pen pen = PenOf(m, frame);
    DrawMessageBox(pen);
    ShowError(m, frame, ErrorCode::CannotReadDirectory);
    ClearMessageBox(pen);
    list.ExitRequested = true;
  }
  HomeCursor(list);
}

}  // namespace gp
