// The .gpattrib reader: any file reads as some entries (or none), and the
// entries written back read as the same entries.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "dos/attrib_store_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const gp::AttribEntries entries =
      gp::ParseAttribStore(std::string_view(reinterpret_cast<const char*>(data), size));
  if (gp::ParseAttribStore(gp::FormatAttribStore(entries)) != entries) std::abort();
  return 0;
}
