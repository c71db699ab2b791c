#pragma once
// The key table of the directory screen, which chooses a command by the key
// code alone (the extended flag is not consulted, so ';' acts as F1 and
// Alt-F10, scan code 113, as Q).

#include <cstdint>
#include <span>

#include "files/directory_state.h"
#include "files/file_list.h"
#include "ui/key_table.h"

namespace gp {

using DirectoryCommandFn = void (*)(DirectoryParts, FileList&);

// The commands that run a batch over the list (C, F1 / E, F2, F6 / X). The
// batches are built on the file list, above this screen, so the screen is
// handed them (ops/batch_commands.h); one left null does nothing.
struct BatchCommands {
  DirectoryCommandFn Copy = nullptr;
  DirectoryCommandFn Erase = nullptr;
  DirectoryCommandFn ClearArchive = nullptr;
  DirectoryCommandFn GlobalDelete = nullptr;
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
// CurrentPath, home the cursor. Draws nothing.
void ReloadFileList(Machine& m, const FrameState& frame, DirectoryState& dir, FileList& list);

}  // namespace gp
