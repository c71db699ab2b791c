// A small program of the test suite: the screen toolkit on the real terminal.
// It draws a title bar, a legend and the last key read, edits a field on E,
// beeps on B and ends on ESC through the orderly shut-down. With
// GP_DEMO_PIDFILE set it writes its process id there first.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/program.h"
#include "app/shutdown.h"
#include "host/drive_table.h"
#include "host/host_file_service.h"
#include "term/screen.h"
#include "term/terminal_display.h"
#include "term/terminal_keys.h"
#include "ui/colors.h"
#include "ui/keyboard.h"
#include "ui/primitives.h"
#include "ui/prompts.h"

namespace {

void Redraw(gp::Program& p, const std::string& last, const std::string& field) {
  const gp::Pen pen = gp::PenOf(p.m, p.frame);
  gp::ShowTitleBar(pen, "U  I     D  E  M  O      ");
  gp::SetColor(pen, gp::ColorRole::Heading);
  pen.con.GotoXY(3, 4);
  pen.con.Write("Last key: " + last);
  pen.con.GotoXY(3, 6);
  pen.con.Write("Field: [" + field + "]");
  gp::SetColor(pen, gp::ColorRole::BrightText);
  gp::WriteGrouped(pen.con, 2147483647, 40, 8);
  gp::ShowEscToExit(pen, 25);
  gp::SetCursor(pen.con, false);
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
  return gp::RunToEnd(p.m, p.frame, [&] {
    std::string last = "none";
    std::string field(gp::kEditFieldLength, ' ');
    for (;;) {
      Redraw(p, last, field);
      gp::PcKey key = gp::ReadKeyCode(p.m);
      last = std::string(key.extended ? "extended " : "plain ") + std::to_string(key.code);
      if (!key.extended && key.code == gp::key::Esc) return;
      if (!key.extended && key.code == 'b') gp::Beep(p.m.con);
      if (!key.extended && key.code == 'e') {
        gp::ShowPrompt(gp::PenOf(p.m, p.frame), gp::prompt::CreateDir);
        gp::SetCursor(p.m.con, true);
        gp::EditLine(p.m, p.frame.settings.CrtColor, field, 34, 16, gp::ColorRole::BrightText,
                     gp::InsertIndicator::MessageBox, std::nullopt);
      }
    }
  });
}
