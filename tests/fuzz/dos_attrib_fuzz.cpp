// The user.DOSATTRIB reader: any value parses or is refused, and what is
// written back for a parsed value reads back with the same bits.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "dos/dos_attrib.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  const auto parsed = gp::ParseDosAttrib(raw);
  if (!parsed) return 0;
  const auto bits = static_cast<std::uint8_t>(parsed->attrib & 0x27);
  const auto again = gp::ParseDosAttrib(gp::BuildDosAttrib(parsed, bits, false));
  if (!again || (again->attrib & 0x27) != bits) std::abort();
  return 0;
}
