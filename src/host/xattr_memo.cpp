/*
 * A ring of a few entries, each tied to a device, inode and change time, holds one value per name
 * slot. Keep fills an entry, Find answers only while all three still match, and Forget blanks the
 * file's entry. Find's pointer leads into the ring, so a later Keep or Forget may change what it
 * shows.
 */
#include "host/xattr_memo.h"

#include <chrono>
#include <ctime>
#include <string_view>

#include "dos/change_record.h"

namespace gp {
namespace {

int Slot(const char* name) { return IsChangeRecordName(name) ? 1 : 0; }

std::chrono::nanoseconds Since1970(const timespec& t) {
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

bool SameFile(const struct stat& a, dev_t dev, ino_t ino, const timespec& ctime) {
  return a.st_dev == dev && a.st_ino == ino && a.st_ctim.tv_sec == ctime.tv_sec &&
         a.st_ctim.tv_nsec == ctime.tv_nsec;
}

}  // namespace

// Null means nothing is known; a pointer to an empty optional means that an empty result was kept.
const std::optional<std::string>* XattrMemo::Find(const struct stat& st, const char* name) const {
  const int slot = Slot(name);
  for (const Entry& e : entries_) {
    if (e.known[slot] && SameFile(st, e.dev, e.ino, e.ctime)) return &e.value[slot];
  }
  return nullptr;
}

void XattrMemo::Keep(const struct stat& st, const char* name, const std::optional<std::string>& value) {
  // The coarse clock, which the file system's change times come from.
  timespec now{};
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  // With a settle age of 1 s, a file changed at 10.4 s is kept only once the clock is past 11.4 s.
  if (!(Since1970(st.st_ctim) + settleAge_ < Since1970(now))) return;
  Entry* entry = nullptr;
  for (Entry& e : entries_) {
    if (e.dev == st.st_dev && e.ino == st.st_ino) entry = &e;
  }
  if (entry == nullptr) {
    entry = &entries_[next_];
    next_ = (next_ + 1) % kEntries;
    *entry = Entry{};
  }
  // A moved change time drops both slots, since the other name's value was read under the old one.
  if (!SameFile(st, entry->dev, entry->ino, entry->ctime))
    *entry = Entry{st.st_dev, st.st_ino, st.st_ctim, {}, {}};
  const int slot = Slot(name);
  entry->known[slot] = true;
  entry->value[slot] = value;
}

void XattrMemo::Forget(const struct stat& st) {
  for (Entry& e : entries_) {
    if (e.dev == st.st_dev && e.ino == st.st_ino) e = Entry{};
  }
}

}  // namespace gp
