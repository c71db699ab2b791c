#pragma once
// The names a back-up copy in progress is written under, in its destination
// directory, until it is complete and renamed into place. Each carries the
// number of the process that writes it, so that a copy left by a run that
// died can be told from one still being written by a live process.
//
// Two forms:
// - long, `.gpcopy-<pid>-<serial>` in decimal: a dot file, which other
//   programs hide as well; on drives that keep extended attributes;
// - short, `~GPppppp.~ss`: a plain upper-case 8.3 name, the pid in five
//   base-36 digits and the serial in two; on drives without them (FAT,
//   exFAT, FUSE drivers, ramfs). A FAT driver keeps such a name in one
//   directory entry, with no long-name entries beside it: the user-space
//   FAT drivers lose track of a directory after a few hundred long names
//   made and renamed away in it.
// Either is private to the program wherever it is found (IsPrivateHostName).

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace gp {

inline constexpr std::string_view kCopyTempPrefix = ".gpcopy-";
inline constexpr std::string_view kShortCopyTempPrefix = "~GP";

// Room for the longest name of either form and its NUL.
inline constexpr std::size_t kCopyTempNameMax = 32;

// Writes the name of the temporary `serial` of process `pid` into out (at
// least kCopyTempNameMax bytes), NUL-terminated, and returns its length.
// Async-signal-safe: it allocates nothing and calls nothing. A pid too large
// for five base-36 digits (none on Linux) gets the long form.
std::size_t FormatCopyTempName(char* out, pid_t pid, unsigned serial, bool shortForm);
std::string CopyTempName(pid_t pid, unsigned serial, bool shortForm);

// Whether hostName is a copy temporary's name of either form (the short
// form in any case, as a FAT driver may show it), and the writer's pid.
bool ParseCopyTempName(std::string_view hostName, pid_t& pid);
// Every name a copy temporary could have, made by this program or not:
// the long form's prefix with anything after it, the short form exactly.
bool IsCopyTempName(std::string_view hostName);

}  // namespace gp
