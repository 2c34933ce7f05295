// A headless frame of the shipped Garage, started through the engine as the game starts it.

#include "bench/AllocationCounter.h"
#include "bench/BenchSupport.h"
#include "engine/app/Engine.h"

#include <benchmark/benchmark.h>

namespace {

void BM_GarageFrameHeadless(benchmark::State& state) {
  tq::bench::WithGarage(state, [&state](tq::Engine& engine) {
    const std::uint64_t before = tq::bench::AllocationCount();
    std::uint64_t frames = 0;
    for (auto _ : state) {
      engine.Run(1);
      ++frames;
    }
    const std::uint64_t allocations = tq::bench::AllocationCount() - before;
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
  });
}
BENCHMARK(BM_GarageFrameHeadless)->Unit(benchmark::kMicrosecond);

} // namespace
