#pragma once
// The 108-byte settings record in gpprms.dat, in the start drive's root.

#include <array>
#include <cstdint>
#include <string>

#include "frame/settings.h"

namespace gp {

class FileService;
struct FrameState;
struct Machine;

inline constexpr int kSettingsRecordSize = 108;

std::array<std::uint8_t, kSettingsRecordSize> EncodeSettings(const Settings& s);
Settings DecodeSettings(const std::array<std::uint8_t, kSettingsRecordSize>& record);

// Monochrome for the video modes that count as black and white or
// monochrome (0, 2, 5, 6, 7): they default CrtColor off and pick text
// mode 2.
StartDisplay StartDisplayOf(int videoMode);
// The settings of a first run.
Settings DefaultSettings(StartDisplay start);

// Reads the settings (or takes the defaults), selects the text mode and
// hides the cursor (the start-up then switches ArchiveDirsOnly on). A file
// shorter than one record is read as absent; a file that cannot be opened for
// writing is read for the settings and left alone (SettingsReadOnly: the
// save then skips it). A directory, a link (never followed), any other entry
// that is no regular file, or a file that cannot be read ends the program
// (UnrecoverableIoError) with a message naming it.
void LoadSettings(Machine& m, FrameState& frame);
// Writes the whole record to the file atomically, making it anew where it
// has gone during the run; a file that was read-only at the start is left as
// it is. False when the settings could not be saved (the file became a
// link, the disk refuses a write), with a line saying so in `why`.
[[nodiscard]] bool SaveSettings(FileService& fs, const FrameState& frame, std::string& why);

}  // namespace gp
