#pragma once
// A text file that is only ever appended to, such as the record of the
// back-ups made into a directory. Each Append is on the disk when it
// returns, so the record never lags behind what it tells of.

#include <memory>
#include <string>
#include <string_view>

namespace gp {

class AppendFile {
 public:
  virtual ~AppendFile() = default;
  // Writes all of `text` at the file's end and syncs it; false with the
  // host's reason in `why` when it could not.
  [[nodiscard]] virtual bool Append(std::string_view text, std::string& why) = 0;
};

// The host file at `path` (absolute or relative to the working directory),
// made where there is none (mode 0666 less the umask), opened to append to.
// A symbolic link at `path` itself is refused, as anything but a regular
// file is. Null, with the reason in `why`, when it cannot be opened.
std::unique_ptr<AppendFile> OpenHostAppendFile(const std::string& path, std::string& why);

// The same for the entry `name` of the directory open as `dirFd`.
std::unique_ptr<AppendFile> OpenHostAppendFileAt(int dirFd, const std::string& name,
                                                 const std::string& shownAs, std::string& why);

}  // namespace gp
