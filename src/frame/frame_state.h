#pragma once
// The frame's part of the program-wide state: the settings, where the
// program started and where it stands.

#include <string>

#include "frame/settings.h"
#include "ui/colors.h"
#include "ui/machine.h"

namespace gp {

struct FrameState {
  Settings settings;
  std::string SettingsPath;  // fixed when the settings are loaded
  // The settings file could be opened only for reading at the start (read-
  // only, another user's, on a write-protected disk): the end leaves it as
  // it is.
  bool SettingsReadOnly = false;
  StartDisplay StartMode = StartDisplay::Colour;
  char StartDrive = 'C';
  char CurrentDrive = 'C';
  std::string CurrentPath;  // path of the directory under the tree cursor
  char LastDriveLetter = '\0';
};

// The machine's screen in the colour mode the settings choose now.
inline Pen PenOf(const Machine& m, const FrameState& frame) {
  return Pen{m.con, frame.settings.CrtColor};
}

}  // namespace gp
