#pragma once
// Which host directory is which drive, and where the program starts.
//
// The table is built once at start from the environment (GP_DRIVE_A ...
// GP_DRIVE_Z, GP_FLOPPIES) and the working directory. Tests build their own
// from a map, or set drives directly with SetDrive.

#include <array>
#include <map>
#include <string>
#include <vector>

namespace gp {

using Environment = std::map<std::string, std::string>;

struct DriveTable {
  // Host directory that is the root of each drive, A at index 0; absolute and
  // without a trailing slash ("/" stays "/"). Empty: no such drive.
  std::array<std::string, 26> Roots{};
  // The drive the program starts on, upper case.
  char StartDrive = 'C';
  // Host names of the start directory below StartDrive's root, outermost
  // first; empty for the root itself.
  std::vector<std::string> StartDir;
  // Number of floppy drives the machine reports, 1..4.
  int FloppyCount = 1;

  // letter: either case. An empty string for a letter without a drive.
  const std::string& Root(char letter) const;
  bool HasDrive(char letter) const;
  // Maps letter to hostDir, made absolute against workingDir when relative
  // (against the process's working directory when workingDir is empty).
  void SetDrive(char letter, const std::string& hostDir, const std::string& workingDir = {});
};

// A drive letter of either case as its index, A = 0; -1 for anything else.
int DriveIndex(char letter);
// The letter in upper case; anything else as it is.
char UpperDriveLetter(char letter);

// Builds the table: GP_DRIVE_x for every letter that has one, C: the working
// directory unless GP_DRIVE_C is set; the start drive is the one whose root
// holds workingDir most deeply (C: at its root when none does); FloppyCount
// from GP_FLOPPIES (1..4), else 2 when GP_DRIVE_B is set, else 1.
// workingDir must be absolute.
DriveTable MakeDriveTable(const Environment& env, const std::string& workingDir);

// The process's environment as a map, and its working directory (empty when
// it cannot be read).
Environment ProcessEnvironment();
std::string WorkingDirectory();

}  // namespace gp
