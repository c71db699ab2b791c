// The change-record reader: any bytes parse or are refused, and a parsed
// record is written back as the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "dos/change_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto record = gp::ParseChangeRecord(bytes);
  if (record && gp::FormatChangeRecord(*record) != bytes) std::abort();
  return 0;
}
