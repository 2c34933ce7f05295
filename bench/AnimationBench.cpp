// Six workshop characters evaluated headless for a frame: the shared controller (a 2D
// locomotion tree on the base layer, additive breathing on a second), IK hands on targets,
// head look-at, foot grounding on flat ground, and (arg 1) each body's pose for the GPU skin, or
// (arg 2) each body skinned on the CPU as BakeMesh does. Then the same six drawn at 1280x720
// through the GL backend, when a display is available (run the bench under xvfb-run).

#include "bench/AllocationCounter.h"
#include "bench/BenchSupport.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/AnimationTypes.h"
#include "engine/animation/Animator.h"
#include "engine/app/WindowHost.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ik/FullBodyBipedIK.h"
#include "engine/ik/GrounderIK.h"
#include "engine/ik/IkSystem.h"
#include "engine/ik/IkTypes.h"
#include "engine/ik/LookAtIK.h"
#include "engine/io/Resources.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/GlBackend.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/player/CharacterModel.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

struct Stage {
  tq::World world;
  tq::AnimationSystem animation;
  tq::IkSystem ik;
  std::vector<tq::Animator*> animators;
  std::vector<tq::SkinnedMeshRenderer*> bodies;

  Stage() {
    tq::RegisterAnimationTypes();
    tq::RegisterIkTypes();
    tq::Resources::SetContentRoot(TORQWAY_CONTENT_DIR);
    world.AddSystem(animation, tq::SystemRank::Animation);
    world.AddSystem(ik, tq::SystemRank::Ik);
    auto scene = std::make_unique<tq::Scene>("Bench");
    tq::GameObject& camera = scene->CreateObject("Camera");
    camera.GetTransform().SetPosition({0, 1.8f, -5});
    world.RunScene(std::move(scene));
    auto controller = tq::Resources::Load<tq::AnimatorController>("Player");
    for (int i = 0; i < 6; ++i) {
      tq::GameObject& c = world.ActiveScene().CreateObject("Character");
      c.GetTransform().SetPosition({static_cast<float>(i) * 1.2f - 3.0f, 0, 0});
      c.GetTransform().SetEulerAngles({0, 180, 0});
      tq::GameObject& left = tq::Scene::CreateChild(c, "LeftTarget");
      left.GetTransform().SetLocalPosition({0.25f, 1.0f, 0.35f});
      tq::GameObject& right = tq::Scene::CreateChild(c, "RightTarget");
      right.GetTransform().SetLocalPosition({-0.25f, 1.05f, 0.35f});
      auto& animator = c.AddComponent<tq::Animator>();
      animator.SetController(controller);
      auto& model = c.AddComponent<tq::CharacterModel>();
      model.Height = 1.65f + 0.04f * static_cast<float>(i);
      auto& body = c.AddComponent<tq::FullBodyBipedIK>();
      body.leftHandEffector.target = &left.GetTransform();
      body.leftHandEffector.positionWeight = 1.0f;
      body.rightHandEffector.target = &right.GetTransform();
      body.rightHandEffector.positionWeight = 1.0f;
      c.AddComponent<tq::GrounderIK>();
      auto& look = c.AddComponent<tq::LookAtIK>();
      look.target = &camera.GetTransform();
      animators.push_back(&animator);
      bodies.push_back(c.GetComponentInChildren<tq::SkinnedMeshRenderer>());
    }
  }

  // 0: animation and IK only; 1: also each body's pose for the GPU; 2: also each body skinned on
  // the CPU.
  void Frame(int frame, int skin) {
    const float dt = 1.0f / 60.0f;
    for (size_t i = 0; i < animators.size(); ++i) {
      const float phase = static_cast<float>(frame) * dt + static_cast<float>(i);
      animators[i]->SetFloat("Forward", 0.5f + 0.5f * std::sin(phase * 0.7f), 0.1f, dt);
      animators[i]->SetFloat("Turn", 0.6f * std::sin(phase * 0.3f), 0.1f, dt);
    }
    world.RunFrame(dt);
    if (skin == 1)
      for (auto* b : bodies) benchmark::DoNotOptimize(b->DrawnMesh().get());
    if (skin == 2)
      for (auto* b : bodies) benchmark::DoNotOptimize(b->BakeMesh().get());
  }
};

void BM_SixCharactersAnimatedFrame(benchmark::State& state) {
  tq::Log::SetConsoleEnabled(false);
  Stage stage;
  int frame = 0;
  const int skin = static_cast<int>(state.range(0));
  for (; frame < 120; ++frame) stage.Frame(frame, skin); // bound, blended, skinned once
  const std::uint64_t before = tq::bench::AllocationCount();
  std::uint64_t frames = 0;
  for (auto _ : state) {
    stage.Frame(frame++, skin);
    ++frames;
  }
  const std::uint64_t allocations = tq::bench::AllocationCount() - before;
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
  state.counters["characters"] = static_cast<double>(stage.animators.size());
  stage.world.DestroyAll();
  tq::Log::SetConsoleEnabled(true);
}
// Arg 0: animation and IK only; arg 1: also the poses for the GPU skin; arg 2: CPU skinning.
BENCHMARK(BM_SixCharactersAnimatedFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The six, animated, drawn whole at 1280x720 on a lit floor with soft shadows, finished on the
// GPU (llvmpipe under Xvfb). Arg: 1 with the bodies' distant level of detail (as shipped), 0
// with the full bodies everywhere, shadows included.
void BM_GlSixCharactersFrame(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("needs a display: run the bench under xvfb-run");
    return;
  }
  tq::Log::SetConsoleEnabled(false);
  Stage stage;
  auto host = tq::WindowHost::Create(1280, 720, "bench", {}, /*hidden=*/true);
  if (!host) {
    state.SkipWithError(host.ErrorMessage().c_str());
    return;
  }
  tq::Screen::Set(1280, 720, 96.0f);
  {
    tq::RenderSystem render(host.Value()->Backend());
    stage.world.AddSystem(render, tq::SystemRank::Render);
    tq::Scene& scene = stage.world.ActiveScene();
    tq::GameObject& camera = *scene.Find("Camera");
    camera.GetTransform().LookAt({0, 1.0f, 0});
    camera.AddComponent<tq::Camera>().fieldOfView = 52.0f;
    tq::GameObject& sun = scene.CreateObject("Sun");
    sun.GetTransform().SetEulerAngles({48, -32, 0});
    sun.AddComponent<tq::Light>().shadows = tq::LightShadows::Soft;
    tq::GameObject& floor = scene.CreateObject("Floor");
    tq::ShapeRecipe plane;
    plane.shape = tq::ShapeKind::Plane;
    plane.size = {16, 1, 12};
    floor.AddComponent<tq::MeshFilter>().shapes = {plane};
    floor.AddComponent<tq::MeshRenderer>().castShadows = false;
    if (state.range(0) == 0)
      for (auto* b : stage.bodies) b->SetLevelOfDetail(nullptr, {}, 0.0f);
    int frame = 0;
    for (; frame < 60; ++frame) stage.Frame(frame, 0);
    glFinish();
    const double cpuBefore = tq::bench::ProcessCpuSeconds();
    const std::uint64_t allocations = tq::bench::AllocationCount();
    for (auto _ : state) {
      stage.Frame(frame++, 0);
      glFinish();
    }
    const auto iterations = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["allocs/frame"] = static_cast<double>(tq::bench::AllocationCount() - allocations) / iterations;
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cpu_ms/frame"] = (tq::bench::ProcessCpuSeconds() - cpuBefore) * 1000.0 / iterations;
    state.counters["uploads"] = host.Value()->Backend().MeshUploads();
    stage.world.RemoveSystem(render);
  }
  stage.world.DestroyAll();
  tq::Log::SetConsoleEnabled(true);
}
BENCHMARK(BM_GlSixCharactersFrame)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("distant")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

} // namespace
