#include "frame/startup.h"

#include <algorithm>
#include <string_view>

#include "frame/banner.h"
#include "frame/program.h"
#include "frame/settings_file.h"
#include "frame/shutdown.h"
#include "platform/file_service.h"
#include "platform/screen.h"
#include "tree/tree_layout.h"
#include "tree/tree_scan.h"
#include "tree/tree_screen.h"
#include "ui/primitives.h"

namespace gp {

namespace {

constexpr std::string_view kUsage = "Usage - GP or GP /D";

void ShowUsage(Program& p) {
  p.con.TextMode(IsMonochromeMode(p.StartMode) ? video::Bw80 : video::Color80);
  p.con.TextColor(7);
  p.con.TextBackground(0);
  p.con.ClrScr();
  p.con.GotoXY(1, 1);
  p.con.Write(kUsage);
}

// Only what depends on the machine: the rest of the start state is what
// Program's initialisers give, and RunProgram runs once per Program.
void SetStartState(Program& p) {
  p.StartMode = GetVideoMode(p).mode;
  p.FloppyCount = std::clamp(p.FloppyCount, 1, 4);

  std::string current;
  bool known = p.fs.GetCurrentDir('\0', current);
  p.fs.IoErrorCode();
  p.StartDrive = known && !current.empty() ? current[0] : p.fs.DefaultDrive();
  p.CurrentDrive = p.StartDrive;
  p.Slots[0].DriveLetter = p.StartDrive;
}

// Ends the program when the first argument is not the directory switch.
void InterpretCommandLine(Program& p, const std::vector<std::string>& args) {
  if (args.size() > 1) ShowUsage(p);  // the banner later covers the line
  if (args.empty()) return;
  if (args[0] == "/D" || args[0] == "/d") {
    // Kept in the settings, so later runs start there too.
    p.settings.StartInTree = false;
    return;
  }
  ShowUsage(p);
  SaveSettings(p);
  p.ExitMessage = std::string(kUsage);
  throw ProgramExit{0};
}

}  // namespace

int RunProgram(Program& p, const std::vector<std::string>& args) {
  try {
    SetStartState(p);
    LoadSettings(p);
    InterpretCommandLine(p, args);
    Banner(p);
    TreeSlot& slot = p.Slots[0];
    ScanTree(p, slot.Root, p.CurrentDrive);
    LayoutTree(p, slot.Root);
    TreeScreen(p, slot.Root);
    ShutDown(p);
  } catch (const ProgramExit& exit) {
    p.con.Flush();
    return exit.code;
  }
}

}  // namespace gp
