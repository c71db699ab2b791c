#pragma once
// A few threads that share out independent pieces of one job with the
// calling thread: looking at the entries of a large directory is mostly
// waiting on system calls, which run side by side on separate CPUs.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace gp {

class HostWorkers {
 public:
  // threads: helpers besides the calling thread (0: the caller does it all).
  explicit HostWorkers(unsigned threads);
  ~HostWorkers();
  HostWorkers(const HostWorkers&) = delete;
  HostWorkers& operator=(const HostWorkers&) = delete;

  // Calls work(i) once for every i below count, on any of the threads, and
  // returns when all calls have returned. work must not throw. One job at a
  // time: ForEach is not to be called from two threads at once. A thread
  // takes `piece` indexes at a time: many for short calls, one for calls
  // that are each a large job of their own.
  void ForEach(std::size_t count, const std::function<void(std::size_t)>& work,
               std::size_t piece = kPiece);

  // ForEach in two halves, so that the calling thread can do other work
  // while the helpers begin: Start hands the job out and returns at once;
  // Finish takes the caller's share and returns when all calls have
  // returned. Every Start needs its Finish before the next job, and work
  // must live until then.
  void Start(std::size_t count, const std::function<void(std::size_t)>& work,
             std::size_t piece = kPiece);
  void Finish();

  // The usual piece: few enough trips to the shared counter, small enough
  // that the threads end together.
  static constexpr std::size_t kPiece = 16;

  // How many helpers a job may have: one fewer than the machine has CPUs,
  // at most `most`.
  static unsigned HelpersUpTo(unsigned most);

 private:
  void Loop();
  void Share(const std::function<void(std::size_t)>& work, std::size_t count, std::size_t piece);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<std::thread> threads_;
  // The job; valid from a generation's start until every helper has finished it.
  const std::function<void(std::size_t)>* work_ = nullptr;
  std::size_t count_ = 0;
  std::size_t piece_ = kPiece;
  std::atomic<std::size_t> next_{0};
  std::uint64_t generation_ = 0;
  std::size_t finished_ = 0;  // helpers done with the current generation
  bool shared_ = false;       // the job started was handed to the helpers
  bool stop_ = false;
};

}  // namespace gp
