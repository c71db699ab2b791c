// The program: the command line, the drives from the environment, the
// terminal, and the run.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/backup_arguments.h"
#include "app/backup_command.h"
#include "app/command_line.h"
#include "app/program.h"
#include "app/startup.h"
#include "host/drive_table.h"
#include "host/host_file_service.h"
#include "host/live_copies.h"
#include "term/screen.h"
#include "term/terminal_display.h"
#include "term/terminal_keys.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Help, the version and a wrong argument are answered before the terminal
  // is opened or a drive touched, so that they work in a pipe and leave no
  // settings file behind.
  // The unattended back-up needs no terminal.
  if (gp::IsBackupCommandLine(args)) return gp::RunBackupCommand(args, stdout, stderr);
  if (std::optional<int> code = gp::AnswerCommandLine(args, stdout, stderr)) return *code;

  std::string cwd = gp::WorkingDirectory();
  if (cwd.empty()) {
    std::fprintf(stderr, "gp: the working directory cannot be read\n");
    return 1;
  }
  gp::DriveTable drives = gp::MakeDriveTable(gp::ProcessEnvironment(), cwd);
  gp::HostFileService files(std::move(drives));
  // Before the display and any copy thread: the display passes the
  // terminating signals on to this, so a run ended by one leaves no copy
  // half-made under a temporary name.
  gp::RemoveLiveCopiesOnSignals();

  std::string error;
  std::unique_ptr<gp::TerminalDisplay> display = gp::TerminalDisplay::Open(error);
  if (!display) {
    std::fprintf(stderr, "gp: %s\n", error.c_str());
    return 1;
  }
  gp::Screen screen(*display);
  gp::TerminalKeys keys(*display);
  gp::Program program(files, screen, keys);

  int code = gp::RunProgram(program, args);
  display->Release();
  return code;
}
