/*
 * Brings both ways of ending, a body that returns and a thrown ProgramExit, to one exit code,
 * saving the settings before the screen is reset.
 */
#include "app/shutdown.h"

#include "frame/errors.h"
#include "frame/frame_state.h"
#include "frame/program_exit.h"
#include "frame/settings_file.h"
#include "term/screen.h"
#include "ui/machine.h"
#include "ui/primitives.h"

namespace gp {

bool ShutDown(Machine& m, const FrameState& frame, std::string& unsaved) {
  const bool saved = SaveSettings(m.fs, frame, unsaved);
  EndCommand(m, frame);
  SetCursor(m.con, true);
  m.con.TextMode(video::Bw80);
  m.con.ClrScr();
  m.con.Flush();
  return saved;
}

int RunToEnd(Machine& m, const FrameState& frame, const std::function<void()>& body) {
  int code = 0;
  // Stays true when an exit skips ShutDown: a save that was not tried is not reported as failed.
  bool saved = true;
  std::string unsaved;
  try {
    body();
    saved = ShutDown(m, frame, unsaved);
  } catch (const ProgramExit& exit) {
    if (exit.shutDown) saved = ShutDown(m, frame, unsaved);
    code = exit.code;
  }
  m.con.Flush();
  if (!saved) {
    TellSettingsNotSaved(m, unsaved);
    code = kIoErrorExitCode;
  }
  return code;
}

}  // namespace gp
