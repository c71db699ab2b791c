#pragma once
// The program-wide state, owned by main and handed to every screen. A test
// builds one over a headless display, scripted keys and temporary drives.

#include <array>
#include <string>
#include <string_view>

#include "frame/settings.h"
#include "tree/tree_types.h"

namespace gp {

class FileService;
class Screen;
class KeySource;

// The display filter: which files the directory screen loads.
struct DisplayFilterFlags {
  bool Arc = true;
  bool Sys = false;
  bool Hid = false;
  bool ReadOnly = false;
  bool All = false;
};

// Thrown by ShutDown and by the unrecoverable I/O error: it unwinds every
// screen back to RunProgram (frame/startup.h), which returns the exit code.
// This is how "never returns" is kept testable.
struct ProgramExit {
  int code = 0;
};

// The file pattern of a fresh start, and what a blank one becomes: "*.*" in
// a blank-padded 15-character field.
inline constexpr std::string_view kDefaultSearchSpec = "*.*            ";

// A place on the 80 x 25 screen, 1-based.
struct ScreenPos {
  int Column = 1;
  int Row = 1;
};

struct Program {
  Program(FileService& files, Screen& screen, KeySource& keys)
      : fs(files), con(screen), keys(keys) {}
  ~Program();  // releases the trees of both slots
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // --- the machine ------------------------------------------------------
  FileService& fs;
  Screen& con;
  KeySource& keys;
  int FloppyCount = 1;  // 1..4
  // KeyboardText's scan code still to be read after the ESC it gave for an
  // extended key; -1 when none (ui/keyboard.cpp).
  int KeyboardPending = -1;

  // --- frame --------------------------------------------------------------
  Settings settings;
  std::string SettingsPath;  // fixed when the settings are loaded
  int StartMode = 3;
  char StartDrive = 'C';
  char CurrentDrive = 'C';
  std::string CurrentPath;  // path of the directory under the tree cursor
  char LastDriveLetter = '\0';
  // A line for the terminal after it has been given back (the usage line,
  // which the program leaves on the screen as it ends); empty for none.
  std::string ExitMessage;

  // --- tree ---------------------------------------------------------------
  std::array<TreeSlot, 2> Slots{};
  int SlotSelector = 1;  // odd = slot A, even = slot B
  ColumnLastRowTable ColumnLastRow{};
  TreeCursor Cursor;
  TreeView View;
  bool ShowScanProgress = true;
  bool ArchiveDirsOnly = true;
  bool OpenDirectoryFirst = false;
  // Where the hardware cursor goes back to after the title or the legend of
  // a tree screen is redrawn: the tree cursor's screen position.
  ScreenPos CursorTarget{2, 4};

  // --- directory screen -----------------------------------------------------
  bool ArchiveFilesOnly = true;
  DisplayFilterFlags DisplayFilter;
  std::string SearchSpec{kDefaultSearchSpec};
  bool RenameEnabled = false;
  bool ArchiveCleared = false;

  TreeSlot& ActiveSlot() { return Slots[(SlotSelector & 1) ? 0 : 1]; }
  TreeSlot& OtherSlot() { return Slots[(SlotSelector & 1) ? 1 : 0]; }
};

}  // namespace gp
