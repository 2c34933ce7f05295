// A headless frame of the shipped Garage, started through the engine as the game starts it.

#include "bench/AllocationCounter.h"
#include "engine/app/App.h"
#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/BuildList.h"
#include "engine/io/SceneManager.h"
#include "game/GameTypes.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

void BM_GarageFrameHeadless(benchmark::State& state) {
  tq::Log::SetConsoleEnabled(false);
  static const bool registered = [] {
    tq::RegisterEngineTypes();
    RegisterGameTypes();
    return true;
  }();
  (void)registered;
  std::string folder = (std::filesystem::temp_directory_path() / "torqway-bench-XXXXXX").string();
  if (!::mkdtemp(folder.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  {
    tq::EngineSetup setup;
    setup.content = TORQWAY_CONTENT_DIR;
    setup.dataFolder = folder;
    setup.seed = 1;
    auto engine = tq::Engine::Create(std::move(setup));
    if (!engine || !engine.Value()->Start(engine.Value()->Scenes().Build().IndexOf("Garage"))) {
      state.SkipWithError(engine ? "the Garage did not start" : engine.ErrorMessage().c_str());
    } else {
      engine.Value()->Run(120); // past start-up, the fade and the brief
      const std::uint64_t before = tq::bench::AllocationCount();
      std::uint64_t frames = 0;
      for (auto _ : state) {
        engine.Value()->Run(1);
        ++frames;
      }
      const std::uint64_t allocations = tq::bench::AllocationCount() - before;
      state.counters["allocs_per_frame"] =
          frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
    }
  }
  std::filesystem::remove_all(folder);
  tq::Log::SetConsoleEnabled(true);
}
BENCHMARK(BM_GarageFrameHeadless)->Unit(benchmark::kMicrosecond);

} // namespace
