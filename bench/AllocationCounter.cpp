/*
 * Replaces the program's global operator new and delete so that allocations through them raise one
 * atomic counter, then offers each size to a recorder that stays idle until switched on. While on,
 * the recorder takes a backtrace and looks it up among the stacks already held: a match raises
 * that entry's count, a new stack takes the next slot, and one that finds no slot is only tallied.
 * RecordAllocationStacks empties and opens the table, and PrintAllocationStacks closes it and
 * writes it out, so a measured run belongs between the two. No allocating thread waits for another
 * here; one that finds the table taken moves on.
 */
#include "bench/AllocationCounter.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <execinfo.h>
#include <new>
#include <unistd.h>

namespace {
std::atomic<std::uint64_t> g_allocations{0};

// Fixed storage: recording must not allocate, or it would count (and record) itself. Stacks are
// kept once each, with a count, so a long run shows every place that allocates.
constexpr std::size_t kMaxStacks = 256;
constexpr int kMaxDepth = 24;
struct Stack {
  std::array<void*, kMaxDepth> frames{};
  int depth = 0;
  std::size_t size = 0;
  std::uint64_t times = 0;
};
std::array<Stack, kMaxStacks> g_stacks;
std::atomic<bool> g_recording{false};
std::size_t g_distinct = 0;
std::size_t g_limit = 0;
std::atomic<std::uint64_t> g_unkept{0};
std::atomic_flag g_busy = ATOMIC_FLAG_INIT; // one thread records at a time; the others' go uncounted
thread_local bool t_inRecorder = false;

// Compares only the filled part of the frames. The size is left out, so one call path asking for
// different sizes stays one entry.
bool Same(const Stack& a, const std::array<void*, kMaxDepth>& frames, int depth) {
  return a.depth == depth && std::equal(frames.begin(), frames.begin() + depth, a.frames.begin());
}

void Record(std::size_t size) {
  // backtrace may itself allocate and come back here through operator new. Without the thread's
  // own flag, that call would find g_busy held by its own thread and be tallied as a lost
  // allocation.
  if (t_inRecorder || !g_recording.load(std::memory_order_relaxed)) return;
  if (g_busy.test_and_set(std::memory_order_acquire)) {
    g_unkept.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  t_inRecorder = true;
  std::array<void*, kMaxDepth> frames{};
  const int depth = ::backtrace(frames.data(), kMaxDepth);
  std::size_t i = 0;
  while (i < g_distinct && !Same(g_stacks[i], frames, depth)) ++i;
  if (i < g_distinct) {
    ++g_stacks[i].times;
  } else if (g_distinct < g_limit) {
    // The size is that of the first allocation from this stack; later ones raise only the count.
    g_stacks[g_distinct++] = Stack{frames, depth, size, 1};
  } else {
    g_unkept.fetch_add(1, std::memory_order_relaxed);
  }
  t_inRecorder = false;
  g_busy.clear(std::memory_order_release);
}
} // namespace

std::uint64_t tq::bench::AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }

void tq::bench::RecordAllocationStacks(std::size_t limit) {
  // The first backtrace loads the unwinder, which allocates: do it before recording starts.
  std::array<void*, 2> warm{};
  // Recording may still be on from an earlier call, so the flag keeps the warm-up's own
  // allocations out of the table.
  t_inRecorder = true;
  ::backtrace(warm.data(), 2);
  t_inRecorder = false;
  g_distinct = 0;
  g_unkept.store(0, std::memory_order_relaxed);
  // A limit of 1000 becomes 256; a limit of 0 leaves recording off below.
  g_limit = std::min(limit, kMaxStacks);
  g_recording.store(g_limit > 0, std::memory_order_relaxed);
}

void tq::bench::NoteForeignAllocation(std::size_t size) { Record(size); }

void tq::bench::PrintAllocationStacks() {
  g_recording.store(false, std::memory_order_relaxed);
  std::fprintf(stderr, "%zu distinct allocation stack(s)", g_distinct);
  // Tallies allocations, not stacks: those that found the table full and those that met another
  // thread recording.
  if (g_unkept > 0)
    std::fprintf(stderr, ", %llu allocation(s) from further ones", static_cast<unsigned long long>(g_unkept));
  std::fprintf(stderr, "\n");
  for (std::size_t i = 0; i < g_distinct; ++i) {
    std::fprintf(stderr, "--- %llu time(s), first %zu bytes\n", static_cast<unsigned long long>(g_stacks[i].times),
                 g_stacks[i].size);
    // backtrace_symbols_fd writes straight to the descriptor, so the heading must leave the stdio
    // buffer first to stay above its stack.
    std::fflush(stderr);
    // The first two frames are the recorder and operator new.
    ::backtrace_symbols_fd(g_stacks[i].frames.data() + 2, std::max(g_stacks[i].depth - 2, 0), STDERR_FILENO);
  }
  g_distinct = 0;
}

std::size_t tq::bench::AllocationStacksWanted() {
  const char* value = std::getenv("TORQWAY_ALLOC_STACKS");
  if (!value || !*value) return 0;
  const long n = std::strtol(value, nullptr, 10);
  // "32" gives 32; text without a leading number, zero and negative values give 0, which callers
  // take as not recording.
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  Record(size);
  // malloc(0) may return null, which would look like running out of memory, so an empty request
  // asks for one byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

// Over-aligned types (glm's aligned vectors, Bullet's classes) come through these.
void* operator new(std::size_t size, std::align_val_t align) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  Record(size);
  const std::size_t alignment = std::max(static_cast<std::size_t>(align), sizeof(void*));
  // Rounds up to a multiple of the alignment, as aligned_alloc expects: 20 bytes at 16 give 35 /
  // 16 * 16 = 32, and 0 bytes give 16.
  const std::size_t rounded = (std::max<std::size_t>(size, 1) + alignment - 1) / alignment * alignment;
  if (void* p = std::aligned_alloc(alignment, rounded)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
