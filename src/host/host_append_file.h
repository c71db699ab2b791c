#pragma once
// Host files opened to append to, for the record of back-ups.

#include <memory>
#include <string>

#include "dos/append_file.h"

namespace gp {

// The host file at `path` (absolute or relative to the working directory),
// made where there is none (mode 0666 less the umask), opened to append to.
// A symbolic link at `path` itself is refused, as anything but a regular
// file is. Null, with the reason in `why`, when it cannot be opened.
std::unique_ptr<AppendFile> OpenHostAppendFile(const std::string& path, std::string& why);

// The same for the entry `name` of the directory open as `dirFd`.
std::unique_ptr<AppendFile> OpenHostAppendFileAt(int dirFd, const std::string& name,
                                                 const std::string& shownAs, std::string& why);

}  // namespace gp
