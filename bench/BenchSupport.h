#pragma once
// What several benchmarks share: the shipped Garage started through the engine, and the CPU time
// of the whole process (the software rasteriser works on threads of its own).

#include "engine/core/Result.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

namespace tq {
class Engine;
}

namespace tq::bench {

/// A fresh temporary data folder, removed with this object; empty path when it could not be made.
class TempDataFolder {
public:
  TempDataFolder();
  ~TempDataFolder();
  TempDataFolder(const TempDataFolder&) = delete;
  TempDataFolder& operator=(const TempDataFolder&) = delete;
  const std::filesystem::path& Path() const { return m_path; }

private:
  std::filesystem::path m_path;
};

/// The engine over the shipped content, headless, with its data in `folder` and seed 1; the game's
/// types are registered on first use and the console log is off.
Result<std::unique_ptr<Engine>> CreateHeadlessEngine(const std::filesystem::path& folder);

/// Runs `body` with the shipped Garage started headless in a fresh data folder and past its
/// start-up and fade (120 frames); skips `state` with the reason when it cannot start.
void WithGarage(benchmark::State& state, const std::function<void(Engine&)>& body);

/// Runs one engine frame per iteration of `state`, `beforeFrame` (when given) first with the number
/// of the frame in this run. Reports, besides the mean, "median_us" and "p99_us" of the frames and
/// the heap allocations per frame: "allocs_per_frame" (operator new), "allocating_frames" (how
/// many frames allocated at all: one-off events such as a character built on its first activation
/// show as few frames) and "bullet_allocs_per_frame" (the physics library's own allocator). With TORQWAY_ALLOC_STACKS=N
/// set, prints the call stacks of the first N allocations made in the measured frames to stderr.
void MeasureFrames(benchmark::State& state, Engine& engine,
                   const std::function<void(std::uint64_t frame)>& beforeFrame = {});

/// CPU seconds of every thread of the process so far.
double ProcessCpuSeconds();

} // namespace tq::bench
