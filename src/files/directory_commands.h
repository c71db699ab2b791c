#pragma once
// The key table of the directory screen, which chooses a command by the key
// code alone (the extended flag is not consulted, so ';' acts as F1 and
// Alt-F10, scan code 113, as Q).

#include <cstdint>
#include <span>

#include "files/file_list.h"

namespace gp {

struct Program;

using DirectoryCommandFn = void (*)(Program&, FileList&);

struct DirectoryCommand {
  std::uint8_t codes[3];
  int codeCount;
  // A list command does nothing while the list is empty.
  bool needsList;
  DirectoryCommandFn run;  // null: not built yet, the key does nothing
  const char* what;
};

std::span<const DirectoryCommand> DirectoryKeyTable();
// The table entry for a key code, or null for a code the screen ignores.
const DirectoryCommand* FindDirectoryCommand(std::uint8_t code);

// Reload with the current switches: release, zero the totals, load
// CurrentPath, home the cursor. Draws nothing.
void ReloadFileList(Program& p, FileList& list);

}  // namespace gp
