#pragma once
// The 108-byte settings record in gpprms.dat, in the start drive's root.

#include <array>
#include <cstdint>

#include "frame/settings.h"

namespace gp {

struct Program;

inline constexpr int kSettingsRecordSize = 108;

std::array<std::uint8_t, kSettingsRecordSize> EncodeSettings(const Settings& s);
Settings DecodeSettings(const std::array<std::uint8_t, kSettingsRecordSize>& record);

// Reads the settings (or takes the defaults), selects the text mode, switches
// ArchiveDirsOnly on and hides the cursor.
void LoadSettings(Program& p);
// Writes the record back; a file that cannot be opened is silently skipped.
void SaveSettings(Program& p);

}  // namespace gp
