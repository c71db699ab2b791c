#pragma once
// gp --backup SOURCE DEST [--dry-run] [--log FILE]: every changed file of
// the tree SOURCE, read as a drive's root, copied into DEST under its
// relative path, with no terminal and no key. The summary goes to `out`,
// the failures and (on a terminal) the progress to `err`.
//
// Exit codes: 0 every changed file copied, or none to copy; 1 some failed;
// 2 a usage error; 3 an I/O error that stopped the run; 128 + the signal
// after SIGINT or SIGTERM, which stop the run between two files.

#include <cstdio>
#include <string>
#include <vector>

namespace gp {

inline constexpr int kSomeFailedExitCode = 1;

int RunBackupCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace gp
