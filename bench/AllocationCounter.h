#pragma once
// Counts heap allocations made by the whole benchmark program (global operator new), and on request
// keeps the call stacks they come from, to find where a steady frame still allocates.
//
//   tq::bench::RecordAllocationStacks(32);  // after warm-up
//   engine.Run(1000);
//   tq::bench::PrintAllocationStacks();     // stderr; pipe through c++filt
//
// The Garage benchmarks do this themselves when TORQWAY_ALLOC_STACKS is set (to the number of
// distinct stacks to keep). Symbols of the program's own functions need addr2line on the offsets.

#include <cstddef>
#include <cstdint>

namespace tq::bench {
/// Allocations since the program started.
std::uint64_t AllocationCount();
/// Keeps, from now on, each distinct call stack that allocates with how often it did, up to `limit`
/// stacks (at most 256); 0 stops keeping them. Another thread's allocation made while one is being
/// kept is only counted.
void RecordAllocationStacks(std::size_t limit);
/// Keeps the caller's stack as one allocation of `size` bytes, when stacks are being kept, without
/// counting it: for allocators of their own (the physics library's).
void NoteForeignAllocation(std::size_t size);
/// Stops keeping stacks and writes each one kept to stderr with its count, then forgets them.
void PrintAllocationStacks();
/// The number of stacks to keep given by TORQWAY_ALLOC_STACKS, or 0 when it is unset.
std::size_t AllocationStacksWanted();
} // namespace tq::bench
