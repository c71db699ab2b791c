/*
 * Runs a job of numbered calls on the calling thread and a fixed set of helpers. Start publishes
 * the job under the mutex with a new generation number, which wakes the helpers; Finish has the
 * caller join in, then waits until each helper has reported. A job no larger than one piece, or
 * one without helpers, runs wholly inside Finish.
 */
#include "host/host_workers.h"

#include <algorithm>

namespace gp {
HostWorkers::HostWorkers(unsigned threads) {
  threads_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { Loop(); });
}

unsigned HostWorkers::HelpersUpTo(unsigned most) {
  const unsigned cpus = std::thread::hardware_concurrency();
  // hardware_concurrency may give 0 where the number is unknown; like one CPU, that means no
  // helpers.
  return std::min(cpus > 1 ? cpus - 1 : 0u, most);
}

HostWorkers::~HostWorkers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void HostWorkers::Share(const std::function<void(std::size_t)>& work, std::size_t count,
                        std::size_t piece) {
  for (;;) {
    // With count 40 and piece 16, claims start at 0, 16 and 32, the last cut to 40; a claim of 48
    // or more ends that thread's share.
    std::size_t from = next_.fetch_add(piece, std::memory_order_relaxed);
    if (from >= count) return;
    std::size_t to = std::min(count, from + piece);
    for (std::size_t i = from; i < to; ++i) work(i);
  }
}

// Every helper takes part in every generation, and ForEach waits for all of
// them: so no helper can still hold a job (or the counter) that ended.
void HostWorkers::Loop() {
  std::uint64_t seen = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
    if (stop_) return;
    seen = generation_;
    const std::function<void(std::size_t)>* work = work_;
    std::size_t count = count_;
    std::size_t piece = piece_;
    lock.unlock();
    Share(*work, count, piece);
    lock.lock();
    if (++finished_ == threads_.size()) done_.notify_one();
  }
}

void HostWorkers::ForEach(std::size_t count, const std::function<void(std::size_t)>& work,
                          std::size_t piece) {
  Start(count, work, piece);
  Finish();
}

void HostWorkers::Start(std::size_t count, const std::function<void(std::size_t)>& work,
                        std::size_t piece) {
  piece = std::max<std::size_t>(piece, 1);
  shared_ = !threads_.empty() && count > piece;
  if (!shared_) {
    // Too small to share: the caller does it all at Finish.
    work_ = &work;
    count_ = count;
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    work_ = &work;
    count_ = count;
    piece_ = piece;
    // Relaxed order is enough, as helpers take the mutex to see the new generation, and so see
    // this reset too.
    next_.store(0, std::memory_order_relaxed);
    finished_ = 0;
    ++generation_;
  }
  wake_.notify_all();
}

void HostWorkers::Finish() {
  // No job is pending, as after an earlier Finish.
  if (work_ == nullptr) return;
  if (!shared_) {
    for (std::size_t i = 0; i < count_; ++i) (*work_)(i);
    work_ = nullptr;
    return;
  }
  Share(*work_, count_, piece_);
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [&] { return finished_ == threads_.size(); });
  work_ = nullptr;
}

}  // namespace gp
