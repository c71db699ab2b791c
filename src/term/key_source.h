#pragma once
// Where keys come from: the terminal (terminal_keys.h) or a script in tests
// (scripted_keys.h). Keys arrive already in the PC's convention: a plain key
// as its character, an extended key as its scan code with `extended` set.

#include <cstdint>

namespace gp {

struct PcKey {
  std::uint8_t code = 0;
  bool extended = false;
  bool operator==(const PcKey&) const = default;
};

class KeySource {
 public:
  virtual ~KeySource() = default;
  // Blocks until a key arrives.
  virtual PcKey ReadKey() = 0;
  // True when a key can be read without waiting.
  virtual bool KeyWaiting() = 0;
  // False where KeyWaiting would surely say no: a look a moment ago found
  // nothing, too short a moment for a key typed since to matter. For a
  // loop that looks between every two pieces of its work (a batch between
  // its files), which may then skip the look.
  virtual bool WorthLooking() { return true; }
};

}  // namespace gp
