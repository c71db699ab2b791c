#pragma once
// UTF-8 as the host's text arrives: file names and file contents, which may
// hold any bytes, so every sequence is checked before it counts as a
// character.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace gp {

// The length of the sequence that `lead` begins: 2, 3 or 4; 0 for a byte
// that begins none (ASCII, a continuation byte, 0xC0, 0xC1, 0xF5 and above).
int Utf8SequenceLength(std::uint8_t lead);

// The character of the sequence at the start of `bytes`, which begins with
// a byte above 0x7F, and its length; nothing when the bytes there are no
// valid sequence: an overlong form, a surrogate, beyond U+10FFFF, a missing
// continuation byte or one cut short by the end of `bytes`.
std::optional<char32_t> DecodeUtf8(std::string_view bytes, std::size_t& length);

}  // namespace gp
