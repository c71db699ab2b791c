#pragma once
// Heap bytes in use, counted by replacing the allocation functions. The
// replacements are definitions: include this in one file of a benchmark
// program only.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace gp_bench {

inline std::atomic<long long> g_liveHeap{0};
inline std::atomic<long long> g_peakHeap{0};

// Bytes allocated and not yet released.
inline long long LiveHeap() { return g_liveHeap.load(); }
// The most that was live since the last ResetPeakHeap.
inline long long PeakHeap() { return g_peakHeap.load(); }
inline void ResetPeakHeap() { g_peakHeap = g_liveHeap.load(); }

inline constexpr std::size_t kHeapHeader = alignof(std::max_align_t);

}  // namespace gp_bench

void* operator new(std::size_t n) {
  auto* raw = static_cast<unsigned char*>(std::malloc(n + gp_bench::kHeapHeader));
  if (raw == nullptr) throw std::bad_alloc();
  *reinterpret_cast<std::size_t*>(raw) = n;
  const long long live = gp_bench::g_liveHeap += static_cast<long long>(n);
  long long peak = gp_bench::g_peakHeap.load();
  while (live > peak && !gp_bench::g_peakHeap.compare_exchange_weak(peak, live)) {
  }
  return raw + gp_bench::kHeapHeader;
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  auto* raw = static_cast<unsigned char*>(p) - gp_bench::kHeapHeader;
  gp_bench::g_liveHeap -= static_cast<long long>(*reinterpret_cast<std::size_t*>(raw));
  std::free(raw);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
