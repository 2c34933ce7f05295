// Six workshop characters evaluated headless for a frame: the shared controller (a 2D
// locomotion tree on the base layer, additive breathing on a second), IK hands on targets,
// head look-at, and CPU skinning of each body.

#include "bench/AllocationCounter.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/AnimationTypes.h"
#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ik/FullBodyBipedIK.h"
#include "engine/ik/IkSystem.h"
#include "engine/ik/IkTypes.h"
#include "engine/ik/LookAtIK.h"
#include "engine/io/Resources.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/player/CharacterModel.h"

#include <benchmark/benchmark.h>
#include <cmath>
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
      auto& look = c.AddComponent<tq::LookAtIK>();
      look.target = &camera.GetTransform();
      animators.push_back(&animator);
      bodies.push_back(c.GetComponentInChildren<tq::SkinnedMeshRenderer>());
    }
  }

  void Frame(int frame) {
    const float dt = 1.0f / 60.0f;
    for (size_t i = 0; i < animators.size(); ++i) {
      const float phase = static_cast<float>(frame) * dt + static_cast<float>(i);
      animators[i]->SetFloat("Forward", 0.5f + 0.5f * std::sin(phase * 0.7f), 0.1f, dt);
      animators[i]->SetFloat("Turn", 0.6f * std::sin(phase * 0.3f), 0.1f, dt);
    }
    world.RunFrame(dt);
    for (auto* b : bodies) benchmark::DoNotOptimize(b->DrawnMesh().get());
  }
};

void BM_SixCharactersAnimatedFrame(benchmark::State& state) {
  tq::Log::SetConsoleEnabled(false);
  Stage stage;
  int frame = 0;
  for (; frame < 120; ++frame) stage.Frame(frame); // bound, blended, skinned once
  const std::uint64_t before = tq::bench::AllocationCount();
  std::uint64_t frames = 0;
  for (auto _ : state) {
    stage.Frame(frame++);
    ++frames;
  }
  const std::uint64_t allocations = tq::bench::AllocationCount() - before;
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
  state.counters["characters"] = static_cast<double>(stage.animators.size());
  stage.world.DestroyAll();
  tq::Log::SetConsoleEnabled(true);
}
BENCHMARK(BM_SixCharactersAnimatedFrame)->Unit(benchmark::kMicrosecond);

} // namespace
