#pragma once
// Counts heap allocations made by the whole benchmark program (global operator new).

#include <cstdint>

namespace tq::bench {
/// Allocations since the program started.
std::uint64_t AllocationCount();
} // namespace tq::bench
