#include "ops/copy_ahead.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "files/file_list.h"
#include "ops/copy_outcome.h"
#include "tree/tree_types.h"
#include "ui/machine.h"

namespace gp {
namespace {

// The progress of a large file is told at least this often while it is
// copied on another thread.
constexpr std::chrono::milliseconds kProgressEvery{100};

// Room kept free beyond the copies under way, for what a file system needs
// besides their data (directory blocks, inodes).
constexpr std::int64_t kSpareRoom = std::int64_t{1} << 20;

// How many files may be copied ahead for each thread: enough that a run of
// them keeps the threads busy while the batch takes the results before.
constexpr unsigned kAheadPerThread = 64;

// The copy of a slot, its progress kept for the batch's thread to tell.
void RunSlot(CopyAhead::Slot& slot) {
  slot.job->Run([&slot](std::uint64_t copied, std::uint64_t size) {
    slot.copied.store(copied, std::memory_order_relaxed);
    slot.size.store(size, std::memory_order_relaxed);
  });
}

}  // namespace

CopyAhead::CopyAhead(Machine& m, const FrameState& frame, DirNode& source,
                     const CopyDestination& destination, BatchStop& stop, CopyLedger& ledger,
                     unsigned threads)
    : m_(m),
      frame_(frame),
      source_(source),
      destination_(destination),
      stop_(stop),
      ledger_(ledger),
      threads_(std::max(threads, 1u)) {}

CopyAhead::~CopyAhead() {
  Drop();
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
  }
  work_.notify_all();
  for (std::thread& t : workers_) t.join();
}

bool CopyAhead::Copy(const FileEntry& entry, int stillToDo, const CopyProgress& progress) {
  return TellCopy(m_, frame_, stop_, ledger_, Take(entry, stillToDo, progress));
}

CopyOutcome CopyAhead::Take(const FileEntry& entry, int stillToDo, const CopyProgress& progress) {
  const std::string_view name = entry.Name.View();
  if (!begun_) {
    begun_ = true;
    // As the first copy would: the leftovers of killed runs go before the
    // room is measured.
    m_.fs.RemoveLeftCopies(destination_.Directory);
    if (!ledger_.SpaceKnown) LookAtSpace(m_, destination_, ledger_);
  }
  // The entry that could not be copied ahead is copied here, the whole way;
  // the copies ahead start again after it.
  if (refused_ == &entry) {
    refused_ = nullptr;
    return CopyFile(m_, source_, name, destination_, ledger_, progress);
  }
  TopUp(entry, stillToDo);
  if (slots_.empty() || slots_.front()->entry != &entry) {
    refused_ = nullptr;
    return CopyFile(m_, source_, name, destination_, ledger_, progress);
  }
  AwaitFirst(progress);
  std::unique_ptr<Slot> first = std::move(slots_.front());
  slots_.pop_front();
  if (std::optional<CopyOutcome> taken =
          TakeCopyJob(m_, source_, name, destination_, ledger_, std::move(first->job))) {
    return *std::move(taken);
  }
  // Made again alone, as if nothing had been copied ahead.
  Drop();
  return CopyFile(m_, source_, name, destination_, ledger_, progress);
}

void CopyAhead::TopUp(const FileEntry& entry, int stillToDo) {
  if (refused_ != nullptr) return;
  // Topped up in runs of half the depth, while the threads still have
  // work queued, so that they seldom wait and the files of a run are looked
  // up together.
  const std::size_t depth = std::size_t{kAheadPerThread} * threads_;
  if (!slots_.empty()) {
    const std::lock_guard lock(mutex_);
    if (queue_.size() > threads_ || slots_.size() > depth / 2) return;
  }
  const std::int64_t cluster = std::max<std::int64_t>(ledger_.ClusterBytes, 1);
  std::int64_t reserved = kSpareRoom;
  for (const auto& slot : slots_) reserved += slot->reserve;
  // The entries still to do, in order: those with slots first.
  const FileEntry* next = &entry;
  int left = stillToDo;
  for (const auto& slot : slots_) {
    for (; next != nullptr && next != slot->entry; next = next->Next) {
      if (next->Tagged) --left;
    }
    if (next != nullptr) {
      --left;
      next = next->Next;
    }
  }
  std::vector<Slot*> added;
  for (; next != nullptr && left > 0 && slots_.size() < depth; next = next->Next) {
    if (!next->Tagged) continue;
    const std::int64_t size = std::max<std::int64_t>(next->Size, 0);
    const std::int64_t reserve = (size / cluster + 2) * cluster;
    std::string sourcePath;
    std::string destPath;
    std::unique_ptr<FileService::CopyJob> job;
    if (reserved + reserve <= ledger_.FreeBytes &&
        CopyPaths(source_, next->Name.View(), destination_, sourcePath, destPath)) {
      job = m_.fs.PrepareCopy(sourcePath, destPath, !added.empty());
    }
    if (!job) {
      refused_ = next;
      break;
    }
    --left;
    reserved += reserve;
    auto slot = std::make_unique<Slot>();
    slot->entry = next;
    slot->job = std::move(job);
    slot->reserve = reserve;
    added.push_back(slot.get());
    slots_.push_back(std::move(slot));
  }
  if (added.empty()) return;
  {
    const std::lock_guard lock(mutex_);
    queue_.insert(queue_.end(), added.begin(), added.end());
  }
  work_.notify_all();
  while (workers_.size() < std::min<std::size_t>(threads_, slots_.size())) {
    workers_.emplace_back([this] { Work(); });
  }
}

void CopyAhead::AwaitFirst(const CopyProgress& progress) {
  Slot& first = *slots_.front();
  // Rather than wait, this thread makes a small copy still queued itself:
  // the last, or the first itself where it has not started.
  while (!first.finished.load()) {
    Slot* own = nullptr;
    {
      const std::lock_guard lock(mutex_);
      if (!queue_.empty() &&
          queue_.back()->entry->Size < static_cast<std::int64_t>(FileService::kKernelCopyFrom)) {
        own = queue_.back();
        queue_.pop_back();
        own->started = true;
      }
    }
    if (own == nullptr) break;
    RunSlot(*own);
    own->finished.store(true);
  }
  if (!first.finished.load()) {
    std::unique_lock lock(mutex_);
    ++waiters_;
    while (!done_.wait_for(lock, kProgressEvery, [&] { return first.finished.load(); })) {
      if (!progress) continue;
      lock.unlock();
      progress(first.copied.load(std::memory_order_relaxed),
               first.size.load(std::memory_order_relaxed));
      lock.lock();
    }
    --waiters_;
  }
  if (progress && first.job->copied) progress(first.job->size, first.job->size);
}

void CopyAhead::Drop() {
  {
    std::unique_lock lock(mutex_);
    queue_.clear();
    dropping_ = true;
    ++waiters_;
    done_.wait(lock, [&] {
      return std::all_of(slots_.begin(), slots_.end(),
                         [](const auto& slot) { return !slot->started || slot->finished.load(); });
    });
    --waiters_;
    dropping_ = false;
  }
  slots_.clear();
  refused_ = nullptr;
}

void CopyAhead::Work() {
  std::vector<Slot*> mine;
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [&] { return closing_ || !queue_.empty(); });
    if (closing_) return;
    // A share of what is queued at once, so that the threads seldom meet
    // at the lock.
    const std::size_t share = std::max<std::size_t>(1, queue_.size() / threads_);
    for (std::size_t i = 0; i < share; ++i) {
      mine.push_back(queue_.front());
      queue_.pop_front();
      mine.back()->started = true;
    }
    lock.unlock();
    for (Slot* slot : mine) {
      // Copies that are to be dropped are not made.
      if (!dropping_.load()) {
        RunSlot(*slot);
      }
      // The batch's thread is told where it waits; where it does not, it
      // finds the flag when it comes.
      slot->finished.store(true);
      if (waiters_.load() > 0) {
        const std::lock_guard told(mutex_);
        done_.notify_all();
      }
    }
    mine.clear();
    lock.lock();
  }
}

}  // namespace gp
