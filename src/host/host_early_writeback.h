#pragma once
// Writes committed back-up copies out to their disks while a batch goes on,
// so that the sync the batch ends with, which its sources wait for, finds
// little left to do. A thread of its own syncs each file system that copies
// went to, a pass every kPause while commits keep coming; it never stands in
// for that last sync, which alone tells whether the copies are on the disk.

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace gp {

class EarlyWriteback {
 public:
  EarlyWriteback() = default;
  ~EarlyWriteback();
  EarlyWriteback(const EarlyWriteback&) = delete;
  EarlyWriteback& operator=(const EarlyWriteback&) = delete;

  // A copy was put in place in the directory open as dirFd, on the file
  // system dev. The first one starts the thread.
  void Committed(int dirFd, dev_t dev);
  // Waits out a pass under way and lets go of every descriptor, so that
  // nothing is held open on a drive between batches (it could not be
  // unmounted); the next Committed begins afresh.
  void Release();

  // Passes at most this often: one right behind another holds the copies
  // back on the journal more than it saves the last sync.
  static constexpr std::chrono::milliseconds kPause{20};

 private:
  void Loop();
  void CloseAll();  // under mutex_

  struct Disk {
    dev_t dev = 0;
    int fd = -1;
  };
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::vector<Disk> disks_;
  std::uint64_t commits_ = 0;
  std::uint64_t written_ = 0;  // commits_ as the last pass began
  bool passing_ = false;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace gp
