#include "dos/utf8.h"

namespace gp {

int Utf8SequenceLength(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

std::optional<char32_t> DecodeUtf8(std::string_view bytes, std::size_t& length) {
  if (bytes.empty()) return std::nullopt;
  const auto lead = static_cast<std::uint8_t>(bytes[0]);
  const int n = Utf8SequenceLength(lead);
  if (n == 0 || bytes.size() < static_cast<std::size_t>(n)) return std::nullopt;
  // The second byte's range rules out the overlong forms (after 0xE0 and
  // 0xF0), the surrogates (after 0xED) and what lies beyond U+10FFFF
  // (after 0xF4); every later byte is a plain continuation byte.
  std::uint8_t low = 0x80, high = 0xBF;
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
  char32_t cp = lead & (0x7F >> n);
  for (int i = 1; i < n; ++i) {
    const auto next = static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(i)]);
    if (next < low || next > high) return std::nullopt;
    cp = (cp << 6) | (next & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  length = static_cast<std::size_t>(n);
  return cp;
}

}  // namespace gp
