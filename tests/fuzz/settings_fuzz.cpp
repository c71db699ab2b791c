// The settings-file reader: any 108-byte record decodes, and the settings
// encoded again decode to the same record.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "frame/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::array<std::uint8_t, gp::kSettingsRecordSize> record{};
  std::memcpy(record.data(), data, size < record.size() ? size : record.size());
  const auto encoded = gp::EncodeSettings(gp::DecodeSettings(record));
  if (gp::EncodeSettings(gp::DecodeSettings(encoded)) != encoded) std::abort();
  return 0;
}
