#pragma once
// A text file that is only ever appended to, such as the record of the
// back-ups made into a directory. Each Append is on the disk when it
// returns, so the record never lags behind what it tells of.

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

}  // namespace gp
