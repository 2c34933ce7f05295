// A headless frame of 1,000 behaviours, each with frame callbacks and a running routine.

#include "bench/AllocationCounter.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Gives every object work in Update, LateUpdate and a routine; ticks is raised by both LateUpdate
// and the routine.
class Spinner : public tq::Behaviour {
public:
  float angle = 0.0f;
  int ticks = 0;
  void Start() override { StartRoutine(Pulse()); }
  void Update() override {
    angle += 0.5f;
    GetTransform().SetLocalEulerAngles({0.0f, angle, 0.0f});
  }
  void LateUpdate() override { ++ticks; }

private:
  // Never returns, so each started object keeps one routine alive through the run. At 1/60 s a
  // frame the 0.05 s wait spans about three frames, then one more passes before the next wait.
  tq::Routine Pulse() {
    for (;;) {
      co_await tq::WaitForSeconds{0.05f};
      ++ticks;
      co_await tq::NextFrame{};
    }
  }
};

void BM_FrameOfAThousandBehaviours(benchmark::State& state) {
  tq::Log::SetConsoleEnabled(false);
  tq::World world;
  auto scene = std::make_unique<tq::Scene>("Bench");
  for (int i = 0; i < 1000; ++i) {
    tq::GameObject& o = scene->CreateObject("Spinner");
    o.AddComponent<Spinner>();
  }
  world.RunScene(std::move(scene));
  for (int i = 0; i < 120; ++i) world.RunFrame(1.0f / 60.0f); // past start-up and every first wait

  // Read after the 120 warm-up frames (2 s), so building the objects and starting their routines
  // is not charged to the measured frames.
  const std::uint64_t before = tq::bench::AllocationCount();
  std::uint64_t frames = 0;
  for (auto _ : state) {
    world.RunFrame(1.0f / 60.0f);
    ++frames;
  }
  const std::uint64_t allocations = tq::bench::AllocationCount() - before;
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
  // Each Spinner starts one routine, so a figure below 1000 would mean that some were not running.
  state.counters["routines"] = static_cast<double>(world.RoutineCount());
  tq::Log::SetConsoleEnabled(true);
}
BENCHMARK(BM_FrameOfAThousandBehaviours)->Unit(benchmark::kMicrosecond);

} // namespace
