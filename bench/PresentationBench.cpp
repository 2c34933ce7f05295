// Per-frame costs of the presentation modules: right-to-left fixing of a mission brief, a camera
// brain choosing among and blending twenty virtual cameras, and five hundred tweens stepping.

#include "bench/AllocationCounter.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/CameraSystem.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/localization/RtlText.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSystem.h"

#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

void BM_RtlFixOfAnArabicBrief(benchmark::State& state) {
  const std::string brief = "يومك الأول في الورشة: سيارة أحد الزبائن فيها إطار أمامي مثقوب. فك براغي العجلة "
                            "وغير الإطار ثم اربطها من جديد.";
  // The benchmark argument becomes maxLineLength, so the two registered runs, 0 and 40, fix the
  // same text and differ only in that option.
  const tq::RtlFixOptions options{.maxLineLength = static_cast<int>(state.range(0)), .leaveNumbers = true};
  for (auto _ : state) benchmark::DoNotOptimize(tq::RtlText::Fix(brief, options));
}
BENCHMARK(BM_RtlFixOfAnArabicBrief)->Arg(0)->Arg(40);

void BM_CameraBrainBlendingAmongTwentyCameras(benchmark::State& state) {
  tq::Log::SetConsoleEnabled(false);
  tq::World world;
  tq::CameraSystem cameras;
  world.AddSystem(cameras, tq::SystemRank::Cameras);
  tq::GameObject& target = world.ActiveScene().CreateObject("Target");
  std::vector<tq::VirtualCamera*> all;
  for (int i = 0; i < 20; ++i) {
    tq::GameObject& go = world.ActiveScene().CreateObject("Cam");
    auto& cam = go.AddComponent<tq::VirtualCamera>();
    cam.Follow = tq::Ref<tq::Transform>(&target.GetTransform());
    cam.LookAt = tq::Ref<tq::Transform>(&target.GetTransform());
    // The offsets fan the cameras out along x, from 0 for the first to 19 for the last, so that a
    // change of live camera is also a change of position to blend across.
    cam.FollowOffset = {static_cast<float>(i), 2.0f, -5.0f};
    cam.PositionDamping = 0.3f;
    cam.DeadZoneWidth = 0.1f;
    // Priorities 0 to 19 are distinct, so the choice among the cameras starts without a tie.
    cam.Priority = i;
    // These are borrowed pointers into the world's objects, so they must not be used after
    // DestroyAll below.
    all.push_back(&cam);
  }
  world.ActiveScene().CreateObject("Main Camera").AddComponent<tq::CameraBrain>().DefaultBlend = {
      tq::CameraBlendStyle::EaseInOut, 1.0f, {}};
  int frame = 0;
  // Thirty untimed frames come before the allocation count is taken, which keeps first-frame setup
  // out of allocs/frame.
  for (int i = 0; i < 30; ++i) world.RunFrame(1.0f / 60.0f);
  const std::uint64_t before = tq::bench::AllocationCount();
  for (auto _ : state) {
    // Frame 30 raises camera 1 to priority 130, frame 60 raises camera 2 to 160, and frame 600
    // wraps round to camera 0 with 700. Because the frame number is part of the priority, the
    // newest choice outranks those raised before it, and nothing has to be lowered again.
    if (++frame % 30 == 0) all[static_cast<size_t>(frame / 30 % 20)]->Priority = 100 + frame; // a new live camera
    // The target sways up to 3 units either side of the origin, so following and damping have
    // movement to work on while the frames are timed.
    target.GetTransform().SetPosition({std::sin(frame * 0.01f) * 3.0f, 0.0f, 0.0f});
    world.RunFrame(1.0f / 60.0f);
  }
  state.counters["allocs/frame"] = static_cast<double>(tq::bench::AllocationCount() - before) /
                                   static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  world.DestroyAll();
  // The system is declared after the world and is therefore destroyed first, so it is taken out
  // while both still exist.
  world.RemoveSystem(cameras);
}
BENCHMARK(BM_CameraBrainBlendingAmongTwentyCameras);

void BM_FiveHundredTweens(benchmark::State& state) {
  tq::Log::SetConsoleEnabled(false);
  tq::World world;
  tq::TweenSystem tweens;
  world.AddSystem(tweens, tq::SystemRank::Tween);
  for (int i = 0; i < 500; ++i) {
    auto& tween = world.ActiveScene().CreateObject("Box").AddComponent<tq::Tween>();
    // Even indices rotate and odd ones move, 250 of each kind. Both take the same To vector.
    tween.Type = i % 2 ? tq::TweenType::Move : tq::TweenType::Rotate;
    tween.To = {1.0f, 90.0f, 0.0f};
    tween.Relative = true;
    tween.Loops = -1;
    tween.LoopType = tq::TweenLoopType::Yoyo;
  }
  for (int i = 0; i < 30; ++i) world.RunFrame(1.0f / 60.0f);
  const std::uint64_t before = tq::bench::AllocationCount();
  for (auto _ : state) world.RunFrame(1.0f / 60.0f);
  // The max with 1 keeps the division defined even if no iteration was run.
  state.counters["allocs/frame"] = static_cast<double>(tq::bench::AllocationCount() - before) /
                                   static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  world.DestroyAll();
  world.RemoveSystem(tweens);
}
BENCHMARK(BM_FiveHundredTweens);

} // namespace
