#pragma once
// The Settings record as it lives in memory; its file form is 108 bytes
// (settings_file.h).

#include <array>
#include <string>

namespace gp {

inline constexpr int kGdsPatterns = 7;
inline constexpr int kPatternLength = 15;

// What the display was when the program started, all that the video mode
// it was in decides: the colours of a first run and the usage's text mode.
enum class StartDisplay { Colour, Monochrome };

struct Settings {
  // Seven 15-character blank-padded patterns; all blanks = empty entry.
  std::array<std::string, kGdsPatterns> GlobalDeleteSpec{
      std::string(kPatternLength, ' '), std::string(kPatternLength, ' '),
      std::string(kPatternLength, ' '), std::string(kPatternLength, ' '),
      std::string(kPatternLength, ' '), std::string(kPatternLength, ' '),
      std::string(kPatternLength, ' ')};
  bool CrtColor = true;
  bool CopyImmediate = false;
  bool StartInTree = true;
};

}  // namespace gp
