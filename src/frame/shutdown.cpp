/*
 * Saves settings and pending attributes, then restores and flushes the terminal, all before the
 * throw that unwinds every screen.
 */
#include "frame/shutdown.h"

#include "frame/errors.h"
#include "frame/program.h"
#include "frame/settings_file.h"
#include "platform/screen.h"
#include "ui/primitives.h"

namespace gp {

void ShutDown(Program& p) {
  SaveSettings(p);
  EndCommand(p);
  SetCursor(p, true);
  p.con.TextMode(video::Bw80);
  p.con.ClrScr();
  p.con.Flush();
  throw ProgramExit{0};
}

}  // namespace gp
