#pragma once
// The command line of the unattended back-up,
//   gp --backup SOURCE DEST [--dry-run] [--log FILE]
// read and checked before anything is touched: SOURCE an existing
// directory, DEST a directory that need not exist yet but may not lie in
// SOURCE (the copies would be copied again), the record not in SOURCE
// either. Both ends are taken as the host has them once every link on the
// way is followed: no later link can lead a copy out of them.

#include <optional>
#include <string>
#include <vector>

namespace gp {

struct BackupArguments {
  std::string Source;       // as real paths, absolute, without links
  std::string Destination;  // what of it exists, without links, and the rest as given
  std::string Log;          // --log FILE, as given; empty for DEST/gpbackup.log
  bool DryRun = false;
};

// Whether the command line asks for the back-up (its first argument).
bool IsBackupCommandLine(const std::vector<std::string>& args);

// The arguments after "--backup", checked; none, with the message for
// standard error in `why`, for a usage error.
std::optional<BackupArguments> ReadBackupArguments(const std::vector<std::string>& args,
                                                   std::string& why);

// `path` made absolute against the working directory, its existing part
// with every link followed, "." and ".." of the rest taken away.
std::string RealPathSoFar(const std::string& path);

// Whether `inner` is `outer` or lies below it (both as RealPathSoFar gives).
bool PathWithin(const std::string& outer, const std::string& inner);

}  // namespace gp
