#pragma once
// A source tree and a destination for the unattended back-up, run through
// its command line in this process (or in a child, where it is killed):
// what it printed, its exit code, and what the trees hold afterwards.

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/backup_command.h"
#include "host/host_file_service.h"
#include "ops/whole_tree_walk.h"
#include "support/temp_drive.h"

namespace gp::test {

// Everything a stream received, read back from its temporary file.
inline std::string Contents(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  return text;
}

struct BackupRun {
  int code = -1;
  std::string out;
  std::string err;
};

inline BackupRun RunBackup(std::vector<std::string> args) {
  args.insert(args.begin(), "--backup");
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  BackupRun run;
  run.code = RunBackupCommand(args, out, err);
  run.out = Contents(out);
  run.err = Contents(err);
  std::fclose(out);
  std::fclose(err);
  return run;
}

// The files of the tree under `root` that read as changed, by relative
// host path.
inline std::vector<std::string> ChangedFiles(const std::string& root) {
  DriveTable table;
  table.SetDrive('C', root);
  HostFileService fs(table, 1);
  std::vector<std::string> paths;
  for (const TreeDirectory& dir : FindChangedFiles(fs, "C:\\").Directories)
    for (const TreeFile& f : dir.Files) paths.push_back(RelativeHostPath(dir, f.HostName));
  return paths;
}

inline struct stat StatOf(const std::string& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  return st;
}

// The lines of a text.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

}  // namespace gp::test
