// The key decoder over any input: bytes as the terminal sends them, 0xFF
// followed by a byte for a curses key code (0400 up), 0xFE for a wait that
// passes with nothing. Every input is used up and every key is a PC key.
#include <cstdint>
#include <cstdlib>

#include "term/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  const gp::InputReader read = [&](int) -> int {
    if (at >= size) return gp::kNoInput;
    const std::uint8_t b = data[at++];
    if (b == 0xFE) return gp::kNoInput;
    if (b == 0xFF && at < size) return 0400 + data[at++];
    return b;
  };
  gp::KeyDecoder decoder(25);
  // Each call takes at least one input, or finds none left.
  for (std::size_t calls = 0; calls <= 2 * size + 2; ++calls) {
    const gp::Decoded d = decoder.Next(read, 0);
    if (d.kind == gp::Decoded::Kind::NoInput && at >= size) return 0;
  }
  std::abort();
}
