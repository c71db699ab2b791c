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
void MoveAndDraw(DirectoryParts p, FileList& list) {
  Move(list);
  DrawRows(p.pen(), list);
  if constexpr (Counts) DrawFileCounts(p.pen(), list);
}

void CommandTagAll(DirectoryParts p, FileList& list) {
  TagAll(list);
  DrawFileCounts(p.pen(), list);
  DrawRows(p.pen(), list);
}

// ALL is tied to the switch: OFF shows every file, ON lets ARC, SYS, HID and
// R/O decide.
void CommandArchiveOnly(DirectoryParts p, FileList& list) {
  p.dir.ArchiveFilesOnly = !p.dir.ArchiveFilesOnly;
  p.dir.DisplayFilter.All = !p.dir.ArchiveFilesOnly;
  ReloadFileList(p.m, p.frame, p.dir, list);
  DrawRows(p.pen(), list);
  DrawFileCounts(p.pen(), list);
  DrawArchiveOnlyState(p.pen(), p.dir.ArchiveFilesOnly);
}

// The drive dialogue is the tree screen's; afterwards the list shows the
// directory the tree cursor is on in the new drive's tree.
void CommandChangeDrive(DirectoryParts p, FileList& list) {
  if (AskAndChangeDrive(p.m, p.frame, p.tree) != DriveChangeResult::Changed) {
    RedrawListColumns(p.pen());
    DrawRows(p.pen(), list);
    return;
  }
  TakeCurrentPathFromCursor(p.frame, p.tree);
  ShowPathLine(p.pen(), p.frame.CurrentPath, 1, 1);
  ResetListFlags(list);  // first: a refused reload leaves the screen
  ReloadFileList(p.m, p.frame, p.dir, list);
  DrawFileCounts(p.pen(), list);
  ClearMessageBox(p.pen());
  RedrawListColumns(p.pen());
  DrawRows(p.pen(), list);
}

void CommandHelp(DirectoryParts p, FileList& list) {
  SetColor(p.pen(), ColorRole::Normal);
  p.m.con.ClrScr();
  HelpTerminal term(p.m, p.frame.settings.CrtColor);
  DirectoryHelp(term);
  RedrawDirectoryScreen(p.pen(), p.frame, p.dir, list);
}

// The screen is left, and the program ends through the orderly shut-down.
void CommandQuit(DirectoryParts, FileList& list) {
  list.QuitRequested = true;
  list.ExitRequested = true;
}

void CommandBackToTree(DirectoryParts p, FileList& list) {
  p.tree.OpenDirectoryFirst = false;  // the tree must not open this screen again
  FreeFileList(list);
  list.ExitRequested = true;
}

constexpr DirectoryCommand kKeyTable[] = {
    {{key::Up, key::CtrlE}, true, MoveAndDraw<MoveUp, false>, "up one entry"},
    {{key::Down, key::CtrlX}, true, MoveAndDraw<MoveDown, true>, "down one entry"},
    {{key::Space}, true, MoveAndDraw<ToggleTagAndMoveDown, true>, "tag, then down"},
    {{key::PgUp, key::CtrlR}, true, MoveAndDraw<PageUp, false>, "page up"},
    {{key::PgDn, key::CtrlC}, true, MoveAndDraw<PageDown, false>, "page down"},
    {{key::Home}, true, MoveAndDraw<MoveFirst, false>, "first entry"},
    {{key::End}, true, MoveAndDraw<MoveLast, false>, "last entry"},
    {{'t'}, true, CommandTagAll, "tag or untag all"},
    {{'c'}, true, nullptr, "copy", &BatchCommands::Copy},
    {{key::F1, 'e'}, true, nullptr, "erase", &BatchCommands::Erase},
    {{key::F2}, true, nullptr, "clear archive bit", &BatchCommands::ClearArchive},
    {{key::F3}, false, CommandChangeDrive, "change drive"},
    {{key::F4, 'a'}, false, CommandArchiveOnly, "toggle Archive Only"},
    {{key::F5, 'f'}, false, nullptr, "display filter and attributes", &BatchCommands::FileDisplay},
    {{key::F6, 'x'},
     false,
     nullptr,
     "execute the Global Delete Specification",
     &BatchCommands::GlobalDelete},
    {{key::F7, 's'}, false, SearchSpecPanel, "search specification"},
    {{key::F8, 'r'}, true, RenamePanel, "rename"},
    {{'v'}, true, nullptr, "view", &BatchCommands::View},
    {{'m'}, false, nullptr, "main menu", &BatchCommands::MainMenu},
    {{'h'}, false, CommandHelp, "help"},
    {{'q'}, false, CommandQuit, "end the program"},
    {{key::Esc, 'd', key::F10}, false, CommandBackToTree, "back to the tree"},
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
