#include "host/host_early_writeback.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace gp {

EarlyWriteback::~EarlyWriteback() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  std::lock_guard lock(mutex_);
  CloseAll();
}

void EarlyWriteback::Committed(int dirFd, dev_t dev) {
  std::lock_guard lock(mutex_);
  // Only a thread with nothing to do is woken: one in its pause takes this
  // copy with the rest, and a wake for every copy would cost each a switch.
  const bool idle = commits_ == written_;
  ++commits_;
  const bool known =
      std::any_of(disks_.begin(), disks_.end(), [&](const Disk& d) { return d.dev == dev; });
  if (!known) {
    // A description of its own, not a duplicate of dirFd: a sync reports a
    // write-back error once per open description, and the batch's own sync
    // must still see every error these passes come across.
    const int fd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;  // the last sync does it all
    disks_.push_back(Disk{dev, fd});
  }
  if (!thread_.joinable())
    thread_ = std::thread([this] { Loop(); });
  else if (idle)
    wake_.notify_one();
}

void EarlyWriteback::Release() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [&] { return !passing_; });
  CloseAll();
  written_ = commits_;
}

void EarlyWriteback::CloseAll() {
  for (const Disk& d : disks_) close(d.fd);
  disks_.clear();
}

void EarlyWriteback::Loop() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    wake_.wait(lock, [&] { return stop_ || commits_ != written_; });
    // Copies that come in this pause go with the pass after it.
    if (wake_.wait_for(lock, kPause, [&] { return stop_; })) break;
    if (commits_ == written_ || disks_.empty()) continue;
    written_ = commits_;
    std::vector<int> fds;
    for (const Disk& d : disks_) fds.push_back(d.fd);
    passing_ = true;
    lock.unlock();
    for (const int fd : fds) (void)syncfs(fd);  // errors are the last sync's to tell
    lock.lock();
    passing_ = false;
    idle_.notify_all();
  }
}

}  // namespace gp
