// A small program of the test suite: the screen toolkit on the real terminal.
// It draws a title bar, a legend and the last key read, edits a field on E,
// beeps on B and ends on ESC through the orderly shut-down. With
// GP_DEMO_PIDFILE set it writes its process id there first.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "frame/program.h"
#include "frame/shutdown.h"
#include "platform/drive_table.h"
#include "platform/host_file_service.h"
#include "platform/screen.h"
#include "platform/terminal_display.h"
#include "platform/terminal_keys.h"
#include "ui/colors.h"
#include "ui/keyboard.h"
#include "ui/primitives.h"
#include "ui/prompts.h"

namespace {

void Redraw(gp::Program& p, const std::string& last, const std::string& field) {
  gp::ShowTitleBar(p, "U  I     D  E  M  O      ");
  gp::SetColor(p, gp::ColorRole::Heading);
  p.con.GotoXY(3, 4);
  p.con.Write("Last key: " + last);
  p.con.GotoXY(3, 6);
  p.con.Write("Field: [" + field + "]");
  gp::SetColor(p, gp::ColorRole::BrightText);
  gp::WriteGrouped(p, 2147483647, 40, 8);
  gp::ShowEscToExit(p, 25);
  gp::SetCursor(p, false);
}

}  // namespace

int main() {
  if (const char* pidFile = std::getenv("GP_DEMO_PIDFILE")) {
    if (FILE* f = std::fopen(pidFile, "w")) {
      std::fprintf(f, "%d\n", static_cast<int>(getpid()));
      std::fclose(f);
    }
  }
  std::string error;
  auto display = gp::TerminalDisplay::Open(error);
  if (!display) {
    std::fprintf(stderr, "ui_demo: %s\n", error.c_str());
    return 1;
  }
  gp::Screen con(*display);
  gp::TerminalKeys keys(*display);
  gp::HostFileService fs(gp::MakeDriveTable(gp::ProcessEnvironment(), gp::WorkingDirectory()));
  gp::Program p(fs, con, keys);
  try {
    std::string last = "none";
    std::string field(gp::kEditFieldLength, ' ');
    for (;;) {
      Redraw(p, last, field);
      gp::PcKey key = gp::ReadKeyCode(p);
      last = std::string(key.extended ? "extended " : "plain ") + std::to_string(key.code);
      if (!key.extended && key.code == gp::key::Esc) gp::ShutDown(p);
      if (!key.extended && key.code == 'b') gp::Beep(p);
      if (!key.extended && key.code == 'e') {
        gp::ShowPrompt(p, gp::prompt::CreateDir);
        gp::SetCursor(p, true);
        gp::EditLine(p, field, 34, 16, gp::ColorRole::BrightText, 1, "");
      }
    }
  } catch (const gp::ProgramExit& e) {
    return e.code;
  }
}
