#include "app/startup.h"

#include <algorithm>

#include "app/command_line.h"
#include "app/program.h"
#include "app/screen_loop.h"
#include "app/shutdown.h"
#include "dos/file_service.h"
#include "dos/quiet_calls.h"
#include "frame/banner.h"
#include "frame/settings_file.h"
#include "term/screen.h"
#include "tree/tree_layout.h"
#include "tree/tree_scan.h"
#include "ui/primitives.h"

namespace gp {

namespace {

void ShowUsage(Screen& con, const FrameState& frame) {
  con.TextMode(frame.StartMode == StartDisplay::Monochrome ? video::Bw80 : video::Color80);
  con.TextColor(7);
  con.TextBackground(0);
  con.ClrScr();
  con.GotoXY(1, 1);
  con.Write(kUsageLine);
}

// Only what depends on the machine: the rest of the start state is what
// parts' initialisers give, and RunProgram runs once per Program.
void SetStartState(Program& p) {
  Machine& m = p.m;
  p.frame.StartMode = StartDisplayOf(GetVideoMode(m.con).mode);

  std::string current;
  bool known = quiet::GetCurrentDir(m.fs, '\0', current);
  p.frame.StartDrive = known && !current.empty() ? current[0] : m.fs.DefaultDrive();
  p.frame.CurrentDrive = p.frame.StartDrive;
  p.tree.Slots[0].DriveLetter = p.frame.StartDrive;
}

// Any other first argument was answered before the program ran
// (app/command_line.h).
void InterpretCommandLine(Machine& m, FrameState& frame, const std::vector<std::string>& args) {
  if (args.size() > 1) ShowUsage(m.con, frame);  // the banner later covers the line
  if (!args.empty() && IsDirectorySwitch(args[0])) {
    // Kept in the settings, so later runs start there too.
    frame.settings.StartInTree = false;
  }
}

// Everything before the first screen: the state, the settings, the command
// line, the banner and the first scan into slot A.
void StartUp(Program& p, const std::vector<std::string>& args) {
  SetStartState(p);
  LoadSettings(p.m, p.frame);
  p.tree.ArchiveDirsOnly = true;  // whatever the settings hold
  InterpretCommandLine(p.m, p.frame, args);
  Banner(PenOf(p.m, p.frame));
  TreeSlot& slot = p.tree.Slots[0];
  ScanTree(p.m, p.frame, p.tree, slot, p.frame.CurrentDrive);
  LayoutTree(p.m, p.frame, p.tree, slot.Root);
}

}  // namespace

int RunProgram(Program& p, const std::vector<std::string>& args) {
  return RunToEnd(p.m, p.frame, [&] {
    StartUp(p, args);
    RunScreens(p, p.tree.Slots[0].Root);
  });
}

}  // namespace gp
