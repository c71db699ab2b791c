#pragma once
// What the layer last read of a few files' extended attributes.

#include <sys/stat.h>

#include <chrono>
#include <cstddef>
#include <ctime>
#include <optional>
#include <string>

namespace gp {

// The extended attributes last read of a few files, given again while the
// file's change time shows nothing has changed them. Every change of an
// extended attribute (or of the permissions) moves the change time to the
// present, so a file whose change time lies well before the moment its
// attributes were read cannot have had them changed since without the
// change time saying so. Meant for local file systems, whose change times
// are their own; filled and asked on one thread.
class XattrMemo {
 public:
  // A change made in the same tick of the clock as the one the change time
  // shows could leave it as it is: what is read of a file is kept only once
  // its change time lies settleAge behind the clock, far more than a tick.
  static constexpr std::chrono::nanoseconds kSettleAge = std::chrono::seconds(1);
  explicit XattrMemo(std::chrono::nanoseconds settleAge = kSettleAge) : settleAge_(settleAge) {}

  // The value of name (kDosAttribXattr or kChangeRecordXattr) when it is
  // known for the file st describes.
  const std::optional<std::string>* Find(const struct stat& st, const char* name) const;
  // Keeps what was read of name just now, unless the file changed too
  // recently for its change time to tell later changes apart.
  void Keep(const struct stat& st, const char* name, const std::optional<std::string>& value);
  // Before the layer changes the file itself.
  void Forget(const struct stat& st);

 private:
  struct Entry {
    dev_t dev = 0;
    ino_t ino = 0;
    timespec ctime{};
    bool known[2] = {false, false};
    std::optional<std::string> value[2];
  };
  static constexpr std::size_t kEntries = 8;
  std::chrono::nanoseconds settleAge_;
  Entry entries_[kEntries];
  std::size_t next_ = 0;
};

}  // namespace gp
