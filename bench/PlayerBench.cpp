// The player in the shipped Garage: one locomotion step (three ray casts, the snap, the turn and
// the animation parameters) and a whole headless frame while the player runs under the stick.
// Both report heap allocations; the step is meant to make none.

#include "bench/AllocationCounter.h"
#include "bench/BenchSupport.h"
#include "engine/app/App.h"
#include "engine/app/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/io/BuildList.h"
#include "engine/io/SceneManager.h"
#include "game/GameTypes.h"
#include "game/core/GameManager.h"
#include "game/player/GroundMechanics.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

// Runs `body` with the Garage started and the player running; skips when it cannot start.
void WithRunningPlayer(benchmark::State& state, const std::function<void(tq::Engine&, GroundMechanics&)>& body) {
  tq::bench::WithGarage(state, [&](tq::Engine& e) {
    GameManager* hub = GameManager::Instance();
    GroundMechanics* locomotion = hub && hub->Player ? hub->Player->GetComponent<GroundMechanics>() : nullptr;
    if (!locomotion) {
      state.SkipWithError("the Garage has no player with GroundMechanics");
      return;
    }
    e.Input().InjectAxis("Vertical", 0.6f, 1'000'000);
    e.Run(30); // up to speed
    body(e, *locomotion);
  });
}

void BM_PlayerLocomotionStep(benchmark::State& state) {
  WithRunningPlayer(state, [&state](tq::Engine&, GroundMechanics& locomotion) {
    const std::uint64_t before = tq::bench::AllocationCount();
    std::uint64_t steps = 0;
    for (auto _ : state) {
      locomotion.Move(glm::vec3(0.1f, 0.0f, 0.6f), false);
      ++steps;
    }
    const std::uint64_t allocations = tq::bench::AllocationCount() - before;
    state.counters["allocs_per_step"] = steps ? static_cast<double>(allocations) / static_cast<double>(steps) : 0.0;
  });
}
BENCHMARK(BM_PlayerLocomotionStep)->Unit(benchmark::kMicrosecond);

void BM_GarageFrameWhileRunning(benchmark::State& state) {
  WithRunningPlayer(state, [&state](tq::Engine& engine, GroundMechanics&) { tq::bench::MeasureFrames(state, engine); });
}
BENCHMARK(BM_GarageFrameWhileRunning)->Unit(benchmark::kMicrosecond);

} // namespace
