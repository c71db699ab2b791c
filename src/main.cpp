// The program: the drives from the environment, the terminal, and the run.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/startup.h"
#include "platform/drive_table.h"
#include "platform/host_file_service.h"
#include "platform/screen.h"
#include "platform/terminal_display.h"
#include "platform/terminal_keys.h"

int main(int argc, char** argv) {
  std::string cwd = gp::WorkingDirectory();
  if (cwd.empty()) {
    std::fprintf(stderr, "gp: the working directory cannot be read\n");
    return 1;
  }
  gp::DriveTable drives = gp::MakeDriveTable(gp::ProcessEnvironment(), cwd);
  int floppies = drives.FloppyCount;
  gp::HostFileService files(std::move(drives));

  std::string error;
  std::unique_ptr<gp::TerminalDisplay> display = gp::TerminalDisplay::Open(error);
  if (!display) {
    std::fprintf(stderr, "gp: %s\n", error.c_str());
    return 1;
  }
  gp::Screen screen(*display);
  gp::TerminalKeys keys(*display);
  gp::Program program(files, screen, keys);
  program.m.FloppyCount = floppies;

  int code = gp::RunProgram(program, std::vector<std::string>(argv + 1, argv + argc));
  display->Release();
  if (!program.frame.ExitMessage.empty()) std::printf("%s\n", program.frame.ExitMessage.c_str());
  return code;
}
