#pragma once
// The key table of the directory screen, which chooses a command by the key
// code alone (the extended flag is not consulted, so ';' acts as F1 and
// Alt-F10, scan code 113, as Q).

#include <cstdint>
#include <span>

#include "files/directory_command.h"
#include "files/directory_state.h"
#include "files/file_list.h"
#include "frame/frame_state.h"
#include "ui/key_table.h"
#include "ui/machine.h"

namespace gp {

// The commands built above this screen, which the screen is handed: those
// that run a batch over the list (C, F1 / E, F2, F6 / X; ops/batch_commands.h),
// F5, whose attribute change is a batch (ops/attribute_batch.h), V, the
// viewer (ops/text_viewer.h), and M, the main menu (menu/menu_command.h),
// each in the table's one form (Handed<Command>). One left null does
// nothing.
struct BatchCommands {
  DirectoryCommandFn Copy = nullptr;
  DirectoryCommandFn Erase = nullptr;
  DirectoryCommandFn ClearArchive = nullptr;
  DirectoryCommandFn GlobalDelete = nullptr;
  DirectoryCommandFn FileDisplay = nullptr;
  DirectoryCommandFn View = nullptr;
  DirectoryCommandFn MainMenu = nullptr;
};

struct DirectoryCommand {
  KeyCodes keys;
  // A list command does nothing while the list is empty.
  bool needsList;
  DirectoryCommandFn run;  // null: not built yet, the key does nothing
  const char* what;
  // Set for a batch command instead of run: which of the handed-in ones.
  DirectoryCommandFn BatchCommands::*batch = nullptr;
};

std::span<const DirectoryCommand> DirectoryKeyTable();
// The table entry for a key, or null for a key the screen ignores.
const DirectoryCommand* FindDirectoryCommand(PcKey key);

// Reload with the current switches: release, zero the totals, load
// CurrentPath, home the cursor. Draws nothing, unless the host refuses to
// list the directory: then the access-denied message is shown in the message
// box (cleared after its key), the list is left empty and the screen is left
// for the tree once the command ends (ExitRequested: ResetListFlags comes
// before, not after).
void ReloadFileList(Machine& m, const FrameState& frame, DirectoryState& dir, FileList& list);
// The same filtered as `filter` says instead of by ArchiveFilesOnly.
void ReloadFileList(Machine& m, const FrameState& frame, DirectoryState& dir, FileList& list,
                    bool filter);

}  // namespace gp
