/*
 * Brings a normal return and a ProgramExit to one place that settles the exit code and whether the
 * shut-down runs.
 */
#include "app/shutdown.h"

#include "frame/errors.h"
#include "frame/frame_state.h"
#include "frame/program_exit.h"
#include "frame/settings_file.h"
#include "platform/machine.h"
#include "platform/screen.h"
#include "ui/primitives.h"

namespace gp {

void ShutDown(Machine& m, const FrameState& frame) {
  SaveSettings(m.fs, frame);
  EndCommand(m, frame);
  SetCursor(m.con, true);
  m.con.TextMode(video::Bw80);
  m.con.ClrScr();
  m.con.Flush();
}

int RunToEnd(Machine& m, const FrameState& frame, const std::function<void()>& body) {
  int code = 0;
  try {
    body();
    ShutDown(m, frame);
  } catch (const ProgramExit& exit) {
    if (exit.shutDown) ShutDown(m, frame);
    code = exit.code;
  }
  // An exit that skips ShutDown has had no flush from it, so the screen is flushed here.
  m.con.Flush();
  return code;
}

}  // namespace gp
