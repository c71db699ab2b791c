#pragma once
// Drive checks and the change of drive with the two cached tree slots.

#include <cstdint>
#include <optional>
#include <string>

#include "ui/prompts.h"

namespace gp {

class FileService;
struct FrameState;
struct Machine;
struct TreeState;

// Capacity of a drive in bytes. 64-bit: today's disks hold more than the
// 2 GiB a 32-bit count can, and a count that wrapped negative would make
// every large drive look full or invalid. All three are -1 only when the
// file service reports the drive invalid.
struct DriveSpace {
  std::int64_t FreeBytes = -1;
  std::int64_t BytesPerCluster = -1;
  std::int64_t TotalBytes = -1;
  // A file system of no fixed size (DiskInfo::sizeUnknown): TotalBytes is
  // 0 and FreeBytes the largest, and a report shows both as unknown.
  bool SizeUnknown = false;
  bool Valid() const { return TotalBytes >= 0; }
};

// The path of a drive's root, such as C:\ for 'C'.
std::string RootOf(char letter);

// The space of the drive of `letter`, upper case; '\0' for the default
// drive. Anything that names no drive has none.
DriveSpace DiskSpace(FileService& fs, char letter);

// Whether a letter typed at a drive prompt names a drive. A and B are taken
// from the file service's floppy count without touching the drive (an
// empty floppy must not be asked); any other letter is a drive exactly when
// the file service knows it. Anything that is not a letter A..Z is refused.
[[nodiscard]] bool DriveUsable(FileService& fs, char letter);

// Whether the drive's root can be entered. Lasting effect: the drive's own
// current directory becomes its root, which is what puts the cursor on the
// root after a fresh scan. The default drive and its current directory are
// given back; failing to do so is an unrecoverable I/O error.
[[nodiscard]] bool DriveReady(Machine& m, char letter);

// Makes the drive's tree current, after both checks have passed: the same
// drive is rescanned into the active slot with the cursor on its root;
// another drive alternates the slots, reusing the target slot's tree when it
// holds that drive and scanning into it otherwise. Leaves the cursor, the
// view and the view's Root and RowCount describing the new tree; the caller
// redraws.
void ChangeDrive(Machine& m, FrameState& frame, TreeState& tree, char letter);

// A drive prompt of `promptKind` in the message box: one key into
// LastDriveLetter (echoed), with `standbyNote` the "Standby While Loading"
// note, then the two checks with their messages. Returns the letter once
// both have passed and the box is still up; after ESC or a refused letter
// the box is cleared again and there is none.
std::optional<char> AskDriveLetter(Machine& m, FrameState& frame, PromptKind promptKind,
                                   bool standbyNote);

enum class DriveChangeResult {
  Aborted,  // ESC at the prompt
  Refused,  // code 7 or 8 shown; nothing changed
  Changed,  // ChangeDrive ran
};

// The F3 dialogue shared by the tree screen and the directory screen:
// AskDriveLetter with the "Standby While Loading" note, then ChangeDrive.
// Unless the result is Changed the message box is cleared again and the
// caller redraws its window; after Changed the caller redraws its whole
// screen.
[[nodiscard]] DriveChangeResult AskAndChangeDrive(Machine& m, FrameState& frame, TreeState& tree);

// F3 on the tree screen: AskAndChangeDrive, then the tree window or the
// whole tree screen again, with the hardware cursor shown on the tree
// cursor.
void TreeChangeDrive(Machine& m, FrameState& frame, TreeState& tree);

}  // namespace gp
