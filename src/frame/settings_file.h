#pragma once
// The 108-byte settings record in gpprms.dat, in the start drive's root.

#include <array>
#include <cstdint>

#include "frame/settings.h"

namespace gp {

class FileService;
struct FrameState;
struct Machine;

inline constexpr int kSettingsRecordSize = 108;

std::array<std::uint8_t, kSettingsRecordSize> EncodeSettings(const Settings& s);
Settings DecodeSettings(const std::array<std::uint8_t, kSettingsRecordSize>& record);

// True for the video modes that count as black and white or monochrome
// (0, 2, 5, 6, 7): they default CrtColor off and pick text mode 2.
bool IsMonochromeMode(int mode);
// The settings of a first run, started in video mode `startMode`.
Settings DefaultSettings(int startMode);

// Reads the settings (or takes the defaults), selects the text mode and
// hides the cursor (the start-up then switches ArchiveDirsOnly on). A file
// shorter than one record is read as absent; a file that cannot be opened for
// writing is read for the settings and left alone (the save then skips it).
// A directory, a link (never
// followed), any other entry that is no regular file, or a file that cannot
// be read ends the program (UnrecoverableIoError) with a message naming it.
void LoadSettings(Machine& m, FrameState& frame);
// Replaces the file with the whole record, atomically; a file that cannot be
// replaced (gone, read-only) is silently skipped.
void SaveSettings(FileService& fs, const FrameState& frame);

}  // namespace gp
