#include "host/host_backup_copies.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <string>

#include "dos/dos_types.h"

namespace gp {
namespace {

// A long batch syncs its copies at least this often, so that no more than
// a few seconds of back-ups wait to be counted.
constexpr std::uint64_t kSyncAfterBytes = std::uint64_t{256} << 20;
constexpr std::int64_t kSyncAfterNs = 3'000'000'000;

}  // namespace

HostBackupCopies::~HostBackupCopies() {
  for (const Unsynced& u : unsynced_) close(u.fd);
}

void HostBackupCopies::Hold(const std::string& dir, dev_t dev, ino_t ino) {
  for (Held& h : held_) {
    if (h.path == dir) {
      h = Held{dir, dev, ino, nullptr};
      return;
    }
  }
  held_.push_back(Held{dir, dev, ino, nullptr});
}

namespace {

HostStatus Gone(const std::string& dir) {
  return HostStatus::Failed(DosError::DestinationGone,
                            dir + ": the destination went away (not the directory the copies went to)");
}

}  // namespace

HostStatus HostBackupCopies::CheckHeld(const OpenFile& f) {
  const auto it =
      std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.path == f.copyDirPath; });
  if (it != held_.end() && it->seen == f.copyDir.get()) return {};
  struct stat ds;
  if (fstat(f.copyDir->fd, &ds) != 0) return Gone(f.copyDirPath);
  if (it == held_.end()) {
    held_.push_back(Held{f.copyDirPath, ds.st_dev, ds.st_ino, f.copyDir.get()});
    return {};
  }
  if (ds.st_dev != it->dev || ds.st_ino != it->ino) return Gone(f.copyDirPath);
  it->seen = f.copyDir.get();
  return {};
}

HostStatus HostBackupCopies::Sync() {
  HostStatus status;
  // A directory no longer under its path (a stick unmounted, even lazily,
  // with its copies still written out through the descriptor) holds copies
  // nobody finds there: none of them counts.
  for (const Held& h : held_) {
    struct stat now;
    if (stat(h.path.c_str(), &now) != 0 || now.st_dev != h.dev || now.st_ino != h.ino) {
      if (status.Ok()) status = Gone(h.path);
    }
  }
  for (const Unsynced& u : unsynced_) {
    const SysError why = syncfs(u.fd) == 0 ? SysError{} : LastError();
    if (!why.Ok() && status.Ok()) {
      status = WriteFailed("cannot write the copies out to", "disk", why);
    }
    close(u.fd);
  }
  writeback_.Release();
  unsynced_.clear();
  unsyncedBytes_ = 0;
  return status;
}

bool HostBackupCopies::SyncDue() const {
  if (unsynced_.empty()) return false;
  if (unsyncedBytes_ >= kSyncAfterBytes) return true;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  const std::int64_t age =
      (static_cast<std::int64_t>(now.tv_sec) - unsyncedSince_.tv_sec) * 1'000'000'000 +
      (now.tv_nsec - unsyncedSince_.tv_nsec);
  return age >= kSyncAfterNs;
}

}  // namespace gp
