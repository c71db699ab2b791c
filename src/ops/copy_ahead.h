#pragma once
// The copies of a copy batch made ahead, on a few threads of their own,
// while the batch takes their results one after the other in its order.
// Everything the user sees stays with the batch's thread and its order:
// each result is taken, put in place, counted and told (or found wanting
// and copied once more by CopyFile) only when the batch reaches its
// file, exactly as a copy of that one file at that moment would be. A copy
// made ahead is only a temporary in the destination directory until then;
// those the batch never reaches (ESC, a stop) are removed, and their
// sources are left as they were.
//
// A copy runs ahead only while the room last seen on the destination holds
// it and every copy before it, so that a copy ahead never takes the room
// of one the batch reaches first; a copy that meets a full disk all the
// same is made again, alone.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "dos/file_service.h"
#include "ops/copy_engine.h"

namespace gp {

struct FileEntry;

class CopyAhead {
 public:
  // The batch's parts, which outlive this; threads: how many copies may be
  // under way besides the batch's own thread (at least 1).
  CopyAhead(Machine& m, const FrameState& frame, DirNode& source, const CopyDestination& destination,
            BatchStop& stop, CopyLedger& ledger, unsigned threads);
  // Drops what was copied ahead and not taken.
  ~CopyAhead();
  CopyAhead(const CopyAhead&) = delete;
  CopyAhead& operator=(const CopyAhead&) = delete;

  // CopyFile for `entry`, the next file of the run; the tagged entries
  // after it, `stillToDo` with it, may be copied ahead meanwhile.
  // `progress` follows this file's copy, on this thread.
  CopyOutcome Take(const FileEntry& entry, int stillToDo, const CopyProgress& progress);
  // Take, told (TellCopy): true only where the copy is good.
  bool Copy(const FileEntry& entry, int stillToDo, const CopyProgress& progress);

 public:
  // One file copied ahead.
  struct Slot {
    const FileEntry* entry = nullptr;
    std::unique_ptr<FileService::CopyJob> job;
    std::int64_t reserve = 0;  // bytes set aside for it on the destination
    bool started = false;      // guarded by mutex_
    // Set by the thread that ran it, after which the slot is the batch's
    // again; read without the lock where a result is taken, so that a copy
    // done long before costs the batch no lock.
    std::atomic<bool> finished{false};
    std::atomic<std::uint64_t> copied{0};
    std::atomic<std::uint64_t> size{0};
  };

 private:
  // Starts copies of the entries from `entry` on, as far as the threads,
  // the room and the files allow.
  void TopUp(const FileEntry& entry, int stillToDo);
  // Waits for the first slot, telling its progress meanwhile.
  void AwaitFirst(const CopyProgress& progress);
  // Drops every slot: none is started any more, those under way are
  // waited for, and their copies removed.
  void Drop();
  void Work();

  Machine& m_;
  const FrameState& frame_;
  DirNode& source_;
  const CopyDestination& destination_;
  BatchStop& stop_;
  CopyLedger& ledger_;
  const unsigned threads_;
  bool begun_ = false;
  // An entry that cannot be copied ahead: nothing after it is until the
  // batch has copied it.
  const FileEntry* refused_ = nullptr;

  // In the batch's order; the deque itself is the batch thread's.
  std::deque<std::unique_ptr<Slot>> slots_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable done_;
  std::deque<Slot*> queue_;  // guarded by mutex_: slots not started yet
  bool closing_ = false;     // guarded by mutex_
  // The batch's thread waits on done_ (set and cleared under mutex_).
  std::atomic<int> waiters_{0};
  // Copies still to be started are not made (set and cleared under mutex_).
  std::atomic<bool> dropping_{false};
  std::vector<std::thread> workers_;
};

}  // namespace gp
