/*
 * Starts engines without a window on throwaway data folders and turns measured frames into
 * benchmark counters. WithGarage makes the folder, then the engine, warms the scene up and hands
 * it to the caller's body, which can pass it on to MeasureFrames. That reads the operator new and
 * Bullet counters on both sides of its loop and reports the differences. CreateHeadlessEngine
 * installs the counting Bullet allocator, so the Bullet figure means something only for engines
 * made after that.
 */
#include "bench/BenchSupport.h"

#include "bench/AllocationCounter.h"
#include "engine/app/App.h"
#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/io/BuildList.h"
#include "engine/io/SceneManager.h"
#include "game/GameTypes.h"

#include <LinearMath/btAlignedAllocator.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace tq::bench {
namespace {
std::atomic<std::uint64_t> g_bulletAllocations{0};
// Takes memory from malloc rather than operator new, so Bullet's blocks stay out of
// AllocationCount and need this counter; their stacks still go into the shared table.
void* CountedBulletAlloc(size_t size) {
  g_bulletAllocations.fetch_add(1, std::memory_order_relaxed);
  NoteForeignAllocation(size);
  return std::malloc(size);
}
void BulletFree(void* p) { std::free(p); }

// Reorders the samples but keeps them all, so it can be called again on the same vector. The
// position is rounded down: 200 samples at 0.99 give 197.01, so index 197 of the sorted order.
double Percentile(std::vector<double>& samples, double fraction) {
  if (samples.empty()) return 0.0;
  const auto at = static_cast<std::ptrdiff_t>(fraction * static_cast<double>(samples.size() - 1));
  std::nth_element(samples.begin(), samples.begin() + at, samples.end());
  return samples[static_cast<std::size_t>(at)];
}
} // namespace

TempDataFolder::TempDataFolder() {
  std::string folder = (std::filesystem::temp_directory_path() / "torqway-bench-XXXXXX").string();
  // mkdtemp fills in the X's in place. On failure the path stays empty, which the destructor and
  // WithGarage test for.
  if (::mkdtemp(folder.data())) m_path = folder;
}

TempDataFolder::~TempDataFolder() {
  std::error_code ignored;
  if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
}

Result<std::unique_ptr<Engine>> CreateHeadlessEngine(const std::filesystem::path& folder) {
  Log::SetConsoleEnabled(false);
  // Before the world exists: Bullet's blocks must be freed by the allocator that made them.
  btAlignedAllocSetCustom(&CountedBulletAlloc, &BulletFree);
  // A function-local static runs once per process, so later engines do not register the types
  // again.
  static const bool registered = [] {
    RegisterEngineTypes();
    RegisterGameTypes();
    return true;
  }();
  (void)registered;
  EngineSetup setup;
  setup.content = TORQWAY_CONTENT_DIR;
  setup.dataFolder = folder;
  setup.seed = 1;
  return Engine::Create(std::move(setup));
}

void WithGarage(benchmark::State& state, const std::function<void(Engine&)>& body) {
  {
    // Declared before the engine so that it is destroyed after it: the folder is removed only once
    // the engine is gone. The enclosing block also ends both before the console log comes back on.
    const TempDataFolder folder;
    if (folder.Path().empty()) {
      state.SkipWithError("no temporary folder");
      return;
    }
    auto engine = CreateHeadlessEngine(folder.Path());
    if (!engine || !engine.Value()->Start(engine.Value()->Scenes().Build().IndexOf("Garage"))) {
      state.SkipWithError(engine ? "the Garage did not start" : engine.ErrorMessage().c_str());
    } else {
      engine.Value()->Run(120); // past start-up and the fade
      body(*engine.Value());
    }
  }
  Log::SetConsoleEnabled(true);
}

void MeasureFrames(benchmark::State& state, Engine& engine,
                   const std::function<void(std::uint64_t frame)>& beforeFrame) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> micros;
  // Room for every iteration up front; a vector growing inside the loop would show up as
  // allocations of the frame.
  micros.reserve(static_cast<std::size_t>(state.max_iterations));
  const std::size_t stacks = AllocationStacksWanted();
  if (stacks > 0) RecordAllocationStacks(stacks);
  const std::uint64_t before = AllocationCount();
  const std::uint64_t bulletBefore = g_bulletAllocations.load();
  std::uint64_t frames = 0;
  std::uint64_t allocatingFrames = 0;
  for (auto _ : state) {
    if (beforeFrame) beforeFrame(frames);
    // Read after beforeFrame, whose allocations and time therefore stay out of allocating_frames
    // and the percentiles. They do still count in allocs_per_frame, which spans the whole loop.
    const std::uint64_t frameBefore = AllocationCount();
    const auto start = Clock::now();
    engine.Run(1);
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    allocatingFrames += AllocationCount() != frameBefore ? 1 : 0;
    ++frames;
  }
  const std::uint64_t allocations = AllocationCount() - before;
  const std::uint64_t bulletAllocations = g_bulletAllocations.load() - bulletBefore;
  if (stacks > 0) PrintAllocationStacks();
  // 30 allocations over 120 frames give 0.25; a loop that never ran gives 0 instead of dividing by
  // zero.
  const auto per = [frames](std::uint64_t n) {
    return frames ? static_cast<double>(n) / static_cast<double>(frames) : 0.0;
  };
  state.counters["allocs_per_frame"] = per(allocations);
  state.counters["allocating_frames"] = static_cast<double>(allocatingFrames);
  state.counters["bullet_allocs_per_frame"] = per(bulletAllocations);
  state.counters["median_us"] = Percentile(micros, 0.5);
  state.counters["p99_us"] = Percentile(micros, 0.99);
}

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  // User and system time added together, so with several busy threads this can grow faster than
  // the wall clock.
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace tq::bench
