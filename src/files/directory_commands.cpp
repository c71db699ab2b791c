/*
 * Maps key codes to the commands of the directory screen and carries those commands out. A lookup
 * in the constant table gives an entry whose function, where there is one, takes the program state
 * and the file list. The cursor commands change the list first and then draw from list.Top and
 * list.CurRow, so the rows shown match the new position. Going back to the tree sets a flag on the
 * list, while quitting calls the shut-down directly.
 */
#include "files/directory_commands.h"

#include <algorithm>

#include "files/batch_commands.h"
#include "files/file_list_load.h"
#include "files/file_list_moves.h"
#include "files/file_list_screen.h"
#include "frame/program.h"
#include "frame/shutdown.h"
#include "tree/cursor_path.h"
#include "tree/drives.h"
#include "ui/primitives.h"
#include "ui/keyboard.h"

namespace gp {

namespace {

// Zeros fill the unused code slots, and the number after the codes says how many count: F4 and 'a'
// with a 2 leave the third slot unsearched. A null function marks a key that is listed but has no
// command, so a caller tests for it before the call. A code belongs in one row only, since the
// lookup stops at the first match.
constexpr DirectoryCommand kKeyTable[] = {
    {{key::Up, key::CtrlE, 0}, 2, true, CommandUp, "up one entry"},
    {{key::Down, key::CtrlX, 0}, 2, true, CommandDown, "down one entry"},
    {{key::Space, 0, 0}, 1, true, CommandTagAndDown, "tag, then down"},
    {{key::PgUp, key::CtrlR, 0}, 2, true, CommandPageUp, "page up"},
    {{key::PgDn, key::CtrlC, 0}, 2, true, CommandPageDown, "page down"},
    {{key::Home, 0, 0}, 1, true, CommandFirst, "first entry"},
    {{key::End, 0, 0}, 1, true, CommandLast, "last entry"},
    {{'t', 0, 0}, 1, true, CommandTagAll, "tag or untag all"},
    {{'c', 0, 0}, 1, true, CommandCopy, "copy"},
    {{key::F1, 'e', 0}, 2, true, CommandErase, "erase"},
    {{key::F2, 0, 0}, 1, true, CommandClearArchive, "clear archive bit"},
    {{key::F3, 0, 0}, 1, false, CommandChangeDrive, "change drive"},
    {{key::F4, 'a', 0}, 2, false, CommandArchiveOnly, "toggle Archive Only"},
    {{key::F5, 'f', 0}, 2, false, nullptr, "display filter and attributes"},
    {{key::F6, 'x', 0}, 2, false, CommandGlobalDelete, "execute the Global Delete Specification"},
    {{key::F7, 's', 0}, 2, false, nullptr, "search specification"},
    {{key::F8, 'r', 0}, 2, true, nullptr, "rename"},
    {{'v', 0, 0}, 1, true, nullptr, "view"},
    {{'m', 0, 0}, 1, false, nullptr, "main menu"},
    {{'h', 0, 0}, 1, false, nullptr, "help"},
    {{'q', 0, 0}, 1, false, CommandQuit, "end the program"},
    {{key::Esc, 'd', key::F10}, 3, false, CommandBackToTree, "back to the tree"},
};

void DrawRowsAndCounts(Program& p, const FileList& list) {
  DrawFileRows(p, list.Top, list.CurRow);
  DrawFileCounts(p, list);
}

}  // namespace

std::span<const DirectoryCommand> DirectoryKeyTable() { return kKeyTable; }

// Letters are compared as they stand, with no case folding here. The result points into the
// constant table, so it stays valid and is not to be freed.
const DirectoryCommand* FindDirectoryCommand(std::uint8_t code) {
  for (const DirectoryCommand& c : kKeyTable)
    if (std::find(c.codes, c.codes + c.codeCount, code) != c.codes + c.codeCount) return &c;
  return nullptr;
}

void ReloadFileList(Program& p, FileList& list) {
  FreeFileList(list);
  ResetTotals(list);
  // The path and the switch are read from the program state, so a caller sets both before it
  // reloads.
  LoadFileList(p, list, p.CurrentPath, p.ArchiveFilesOnly);
  HomeCursor(list);
}

void CommandUp(Program& p, FileList& list) {
  MoveUp(list);
  DrawFileRows(p, list.Top, list.CurRow);
}

void CommandDown(Program& p, FileList& list) {
  MoveDown(list);
  DrawRowsAndCounts(p, list);
}

void CommandTagAndDown(Program& p, FileList& list) {
  ToggleTagAndMoveDown(list);
  DrawRowsAndCounts(p, list);
}

void CommandPageUp(Program& p, FileList& list) {
  PageUp(list);
  DrawFileRows(p, list.Top, list.CurRow);
}

void CommandPageDown(Program& p, FileList& list) {
  PageDown(list);
  DrawFileRows(p, list.Top, list.CurRow);
}

void CommandFirst(Program& p, FileList& list) {
  MoveFirst(list);
  DrawFileRows(p, list.Top, list.CurRow);
}

void CommandLast(Program& p, FileList& list) {
  MoveLast(list);
  DrawFileRows(p, list.Top, list.CurRow);
}

void CommandTagAll(Program& p, FileList& list) {
  TagAll(list);
  DrawFileCounts(p, list);
  DrawFileRows(p, list.Top, list.CurRow);
}

// ALL is tied to the switch: OFF shows every file, ON lets ARC, SYS, HID and
// R/O decide.
void CommandArchiveOnly(Program& p, FileList& list) {
  p.ArchiveFilesOnly = !p.ArchiveFilesOnly;
  // Going from ON to OFF makes All true, and the reload below then passes false as its filter.
  p.DisplayFilter.All = !p.ArchiveFilesOnly;
  ReloadFileList(p, list);
  DrawRowsAndCounts(p, list);
  DrawArchiveOnlyState(p, p.ArchiveFilesOnly);
}

// The drive dialogue is the tree screen's; afterwards the list shows the
// directory the tree cursor is on in the new drive's tree.
void CommandChangeDrive(Program& p, FileList& list) {
  if (AskAndChangeDrive(p) != DriveChangeResult::Changed) {
    // The list was not reloaded on this path, so redrawing the columns and rows is enough.
    RedrawListColumns(p);
    DrawFileRows(p, list.Top, list.CurRow);
    return;
  }
  // Comes before the reload, which lists p.CurrentPath and would otherwise read the previous
  // directory again.
  TakeCurrentPathFromCursor(p);
  ShowPathLine(p, p.CurrentPath, 1, 1);
  ReloadFileList(p, list);
  ResetListFlags(list);
  DrawFileCounts(p, list);
  ClearMessageBox(p);
  RedrawListColumns(p);
  DrawFileRows(p, list.Top, list.CurRow);
}

void CommandQuit(Program& p, FileList&) { ShutDown(p); }

void CommandBackToTree(Program& p, FileList& list) {
  p.OpenDirectoryFirst = false;  // the tree must not open this screen again
  FreeFileList(list);
  // Ends the screen's key loop, which tests this flag before it reads another key.
  list.ExitRequested = true;
}

}  // namespace gp
