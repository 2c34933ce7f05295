#pragma once
// What several benchmarks share: the shipped Garage started through the engine, and the CPU time
// of the whole process (the software rasteriser works on threads of its own).

#include <benchmark/benchmark.h>
#include <functional>

namespace tq {
class Engine;
}

namespace tq::bench {

/// Runs `body` with the shipped Garage started headless in a fresh data folder and past its
/// start-up and fade (120 frames); skips `state` with the reason when it cannot start.
void WithGarage(benchmark::State& state, const std::function<void(Engine&)>& body);

/// CPU seconds of every thread of the process so far.
double ProcessCpuSeconds();

} // namespace tq::bench
