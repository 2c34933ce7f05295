// The shipped Garage headless, started through the engine as the game starts it: a steady frame as
// it opens, a steady frame in the middle of the first mission with the player walking, and the
// Garage's load, both as `--scene Garage` loads it and as the character shop does.

#include "bench/BenchSupport.h"
#include "engine/app/AutoPlayPlan.h"
#include "engine/app/AutoPlayer.h"
#include "engine/app/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/io/BuildList.h"
#include "engine/io/SceneManager.h"
#include "engine/timeline/TimelinePlayer.h"
#include "game/frontend/PlayerSelection.h"
#include "game/presentation/DialogueManager.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void BM_GarageFrameHeadless(benchmark::State& state) {
  tq::bench::WithGarage(state, [&state](tq::Engine& engine) { tq::bench::MeasureFrames(state, engine); });
}
BENCHMARK(BM_GarageFrameHeadless)->Unit(benchmark::kMicrosecond);

// Plays the first mission's stage of the shipped playthrough up to its first walk (past the brief,
// and whatever the plan presses before it), as the automatic player does, then lets go.
// False when the stage cannot be played that far.
bool PlayFirstMissionToItsWalk(tq::Engine& engine, std::string& why) {
  auto plan = tq::AutoPlayPlan::Load(std::filesystem::path(TORQWAY_CONTENT_DIR) / tq::AutoPlayPlan::kFile);
  if (!plan) {
    why = plan.ErrorMessage();
    return false;
  }
  const auto stage =
      std::find_if(plan->stages.begin(), plan->stages.end(), [](const tq::AutoPlayStage& s) { return s.mission == 0; });
  if (stage == plan->stages.end()) {
    why = "the playthrough has no stage for mission 0";
    return false;
  }
  const auto walk = std::find_if(stage->steps.begin(), stage->steps.end(),
                                 [](const tq::AutoPlayStep& s) { return s.kind == tq::AutoPlayStep::Kind::Walk; });
  tq::AutoPlayStage upToWalk = *stage;
  upToWalk.steps.assign(stage->steps.begin(), walk);
  const std::size_t steps = upToWalk.steps.size();
  // A finished plan asks the world to quit; a last wait that never ends keeps the run going.
  tq::AutoPlayStep hold;
  hold.kind = tq::AutoPlayStep::Kind::Wait;
  hold.seconds = 1e9f;
  hold.timeout = 2e9f;
  upToWalk.steps.push_back(hold);
  tq::AutoPlayPlan prefix;
  prefix.stages = {upToWalk};
  prefix.neverPress = plan->neverPress;
  prefix.failWhenShown = plan->failWhenShown;

  // Each step done prints one line.
  tq::AutoPlayer player(std::move(prefix), [](std::string_view) {});
  tq::World& world = engine.GetWorld();
  world.AddSystem(player, tq::SystemRank::ScriptedInput);
  engine.Run(60 * 120, [&player, steps] { return player.Done() || player.Lines().size() >= steps; });
  world.RemoveSystem(player);
  if (player.Done() || player.Lines().size() < steps) {
    why = "mission 0 could not be played up to its walk";
    return false;
  }
  return true;
}

bool StoryPlaying(tq::World& world) {
  std::vector<tq::TimelinePlayer*> players;
  for (tq::Scene* scene : {&world.ActiveScene(), &world.PersistentScene()})
    for (const auto& root : scene->Roots()) root->GetComponentsInChildren<tq::TimelinePlayer>(players);
  const bool timeline =
      std::any_of(players.begin(), players.end(), [](const tq::TimelinePlayer* p) { return p->IsPlaying(); });
  const DialogueManager* dialogue = DialogueManager::Instance();
  return timeline || (dialogue && dialogue->isDialoging);
}

// Lets the cutscenes play out and reads every dialogue line, half a second each, until the story
// has handed the workshop over to the player. False when it is still going after two minutes.
bool PastTheStory(tq::Engine& engine) {
  for (int frame = 0; frame < 60 * 120; ++frame) {
    if (!StoryPlaying(engine.GetWorld())) return true;
    DialogueManager* dialogue = DialogueManager::Instance();
    if (dialogue && dialogue->isDialoging && frame % 30 == 29) dialogue->DisplayNextSentence();
    engine.Run(1);
  }
  return false;
}

void BM_GarageFrameMissionWalking(benchmark::State& state) {
  tq::bench::WithGarage(state, [&state](tq::Engine& engine) {
    std::string why;
    if (!PlayFirstMissionToItsWalk(engine, why)) {
      state.SkipWithError(why.c_str());
      return;
    }
    if (!PastTheStory(engine)) {
      state.SkipWithError("the first mission's cutscenes and dialogues did not end");
      return;
    }
    // A slow circle on the left stick: the player walks, turns and brushes past the workshop.
    tq::InputSystem& input = engine.Input();
    const auto steer = [&input](std::uint64_t frame) {
      const float angle = static_cast<float>(frame % 480) * (6.2831853f / 480.0f);
      input.InjectGamepadAxis(tq::GamepadAxis::LeftX, 0.7f * std::sin(angle));
      input.InjectGamepadAxis(tq::GamepadAxis::LeftY, 0.7f * std::cos(angle));
    };
    for (std::uint64_t frame = 0; frame < 120; ++frame) { // up to speed
      steer(frame);
      engine.Run(1);
    }
    tq::bench::MeasureFrames(state, engine, [&steer](std::uint64_t frame) { steer(frame + 120); });
    input.InjectGamepadAxis(tq::GamepadAxis::LeftX, 0.0f);
    input.InjectGamepadAxis(tq::GamepadAxis::LeftY, 0.0f);
  });
}
BENCHMARK(BM_GarageFrameMissionWalking)->Unit(benchmark::kMicrosecond);

// One load per iteration, timed by hand: the engine's creation and the clean-up stay outside.
// `load` starts and runs the load, returns the frames it took, or -1 when the Garage did not start.
template <typename Load> void MeasureLoads(benchmark::State& state, Load&& load) {
  std::vector<double> millis;
  long long frames = 0;
  for (auto _ : state) {
    const tq::bench::TempDataFolder folder;
    auto engine = tq::bench::CreateHeadlessEngine(folder.Path());
    if (!engine) {
      state.SkipWithError(engine.ErrorMessage().c_str());
      break;
    }
    double seconds = 0.0;
    const int ran = load(*engine.Value(), seconds);
    if (ran < 0) {
      state.SkipWithError("the Garage did not start");
      break;
    }
    state.SetIterationTime(seconds);
    millis.push_back(seconds * 1e3);
    frames += ran;
  }
  if (millis.empty()) return;
  std::sort(millis.begin(), millis.end());
  state.counters["median_ms"] = millis[millis.size() / 2];
  state.counters["max_ms"] = millis.back();
  state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(millis.size());
}

bool GarageRunning(tq::Engine& engine) { return engine.GetWorld().ActiveScene().Name() == "Garage"; }

// `--scene Garage`: the file read, built and started at once, then its first frame.
void BM_GarageLoadSynchronous(benchmark::State& state) {
  MeasureLoads(state, [](tq::Engine& engine, double& seconds) {
    const int index = engine.Scenes().Build().IndexOf("Garage");
    const auto start = Clock::now();
    if (!engine.Start(index)) return -1;
    engine.Run(1);
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return 1;
  });
}
BENCHMARK(BM_GarageLoadSynchronous)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

// The character shop's select button: the staged load over several frames while the shop shows
// its progress, the switch, and the Garage's first frame.
void BM_GarageLoadFromShop(benchmark::State& state) {
  MeasureLoads(state, [](tq::Engine& engine, double& seconds) {
    if (!engine.Start(engine.Scenes().Build().IndexOf("PlayerSelection"))) return -1;
    engine.Run(30); // the shop settled
    PlayerSelection* shop = engine.GetWorld().FindFirst<PlayerSelection>();
    if (!shop) return -1;
    const auto start = Clock::now();
    shop->Selected();
    int frames = engine.Run(600, [&engine] { return GarageRunning(engine); });
    if (!GarageRunning(engine)) return -1;
    frames += engine.Run(1);
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return frames;
  });
}
BENCHMARK(BM_GarageLoadFromShop)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

} // namespace
