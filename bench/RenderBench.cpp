// Rendering a workshop of a few hundred meshes: the CPU side headless (gathering, culling,
// sorting), and whole frames through the GL backend when a display is available (run the bench
// under xvfb-run to measure the software renderer).

#include "bench/AllocationCounter.h"
#include "bench/BenchSupport.h"
#include "engine/app/WindowHost.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/GlBackend.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OutlineEffect.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>

namespace {

using namespace tq;

// CPU seconds of every thread of the process: the software rasteriser's whole work, which (unlike
// wall time) does not depend on what else the machine is doing.
std::shared_ptr<Material> Paint(Color c, float gloss, float metallic, const char* shader = "Lit") {
  auto m = std::make_shared<Material>(shader);
  m->SetColor("_Color", c);
  m->SetFloat("_Glossiness", gloss);
  m->SetFloat("_Metallic", metallic);
  return m;
}

void Part(Scene& scene, const char* name, const ShapeRecipe& shape, const std::shared_ptr<Material>& material,
          glm::vec3 position, glm::vec3 euler = {}) {
  GameObject& go = scene.CreateObject(name);
  go.GetTransform().SetPosition(position);
  go.GetTransform().SetEulerAngles(euler);
  go.AddComponent<MeshFilter>().shapes = {shape};
  go.AddComponent<MeshRenderer>().SetSharedMaterial(0, material);
}

// Floor, walls, a car on its wheels, shelves of boxes and tins, a rack of tools and a tray of
// bolts: `parts` meshes in all, seen from where the player stands.
void BuildWorkshop(Scene& scene, int parts) {
  const auto floor = Paint({0.52f, 0.52f, 0.5f}, 0.25f, 0.0f), wall = Paint({0.78f, 0.75f, 0.68f}, 0.05f, 0.0f);
  const auto red = Paint({0.78f, 0.08f, 0.06f}, 0.75f, 0.2f), rubber = Paint({0.07f, 0.07f, 0.08f}, 0.15f, 0.0f);
  const auto metal = Paint({0.62f, 0.63f, 0.65f}, 0.55f, 1.0f), blue = Paint({0.08f, 0.22f, 0.62f}, 0.6f, 0.1f);
  const auto glass = Paint({0.62f, 0.78f, 0.9f, 0.35f}, 0.95f, 0.0f, "Lit/Transparent");

  ShapeRecipe plane;
  plane.shape = ShapeKind::Plane;
  plane.size = {24, 1, 24};
  Part(scene, "Floor", plane, floor, {0, 0, 0});
  ShapeRecipe panel;
  panel.size = {24, 5, 0.2f};
  Part(scene, "BackWall", panel, wall, {0, 2.5f, 8});
  Part(scene, "SideWall", panel, wall, {-8, 2.5f, 0}, {0, 90, 0});

  ShapeRecipe body;
  body.shape = ShapeKind::BevelledBox;
  body.size = {1.8f, 0.7f, 4.0f};
  body.bevel = 0.2f;
  Part(scene, "CarBody", body, red, {0, 0.75f, 2});
  ShapeRecipe window;
  window.size = {1.5f, 0.5f, 0.05f};
  Part(scene, "Windscreen", window, glass, {0, 1.35f, 1.0f}, {25, 0, 0});
  ShapeRecipe wheel;
  wheel.shape = ShapeKind::Cylinder;
  wheel.radius = 0.35f;
  wheel.height = 0.25f;
  wheel.rotation = {0, 0, 90};
  for (int i = 0; i < 4; ++i) Part(scene, "Wheel", wheel, rubber, {i % 2 ? 0.95f : -0.95f, 0.35f, i / 2 ? 3.3f : 0.7f});

  ShapeRecipe shelf;
  shelf.size = {3.0f, 0.05f, 0.6f};
  ShapeRecipe box;
  box.size = {0.3f, 0.25f, 0.3f};
  ShapeRecipe tin;
  tin.shape = ShapeKind::Cylinder;
  tin.radius = 0.08f;
  tin.height = 0.18f;
  tin.segments = 16;
  ShapeRecipe bolt;
  bolt.shape = ShapeKind::Cylinder;
  bolt.radius = 0.03f;
  bolt.height = 0.08f;
  bolt.segments = 8;
  int placed = 10;
  for (int level = 0; level < 4 && placed < parts; ++level, ++placed)
    Part(scene, "Shelf", shelf, metal, {-4.0f, 0.4f + level * 0.6f, 7.4f});
  for (int i = 0; placed < parts; ++i, ++placed) {
    const int level = (i / 12) % 4;
    const float x = -5.3f + (i % 12) * 0.25f;
    if (i < 48)
      Part(scene, "Box", box, i % 3 ? blue : red, {x, 0.55f + level * 0.6f, 7.4f});
    else if (i < 96)
      Part(scene, "Tin", tin, metal, {x, 0.52f + level * 0.6f, 7.2f});
    else
      Part(scene, "Bolt", bolt, metal, {2.5f + (i % 20) * 0.1f, 0.04f, -1.0f + ((i / 20) % 10) * 0.1f});
  }

  GameObject& smoke = scene.CreateObject("Exhaust");
  smoke.GetTransform().SetPosition({0.5f, 0.3f, 4.2f});
  smoke.AddComponent<ParticleSystem>();
  GameObject& sun = scene.CreateObject("Lamp");
  sun.GetTransform().SetEulerAngles({55, -30, 0});
  sun.AddComponent<Light>();
  GameObject& eye = scene.CreateObject("Camera");
  eye.GetTransform().SetPosition({-4.5f, 2.2f, -4.0f});
  eye.GetTransform().LookAt({0, 0.6f, 2.5f});
  eye.AddComponent<Camera>();
}

// Turns its object about the vertical axis every frame: the wheels of a car being driven, so their
// shadows are drawn again each frame.
class Spinner final : public Behaviour {
public:
  void Update() override {
    glm::vec3 euler = GetTransform().LocalEulerAngles();
    euler.y += 3.0f;
    GetTransform().SetLocalEulerAngles(euler);
  }
};

// Builds frames but draws nothing: the render system's own cost.
class CountingBackend final : public RenderBackend {
public:
  bool Draws() const override { return true; }
  glm::ivec2 TargetSize() const override { return {Screen::Width(), Screen::Height()}; }
  void Render(const RenderFrame& frame) override { benchmark::DoNotOptimize(frame.views.data()); }
  Result<Image> ReadPixels() override { return Error{"counting only"}; }
};

void BM_RenderFrameBuild(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  World world;
  Screen::Set(1280, 720, 96.0f);
  CountingBackend backend;
  RenderSystem render(backend);
  world.AddSystem(render, SystemRank::Render);
  auto scene = std::make_unique<Scene>("Workshop");
  BuildWorkshop(*scene, static_cast<int>(state.range(0)));
  world.RunScene(std::move(scene));
  for (int i = 0; i < 30; ++i) world.RunFrame(1.0f / 60.0f);
  const auto allocations = bench::AllocationCount();
  for (auto _ : state) render.OnRender(world);
  state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(bench::AllocationCount() - allocations) /
                                                      static_cast<double>(state.iterations()));
  state.counters["drawn"] = static_cast<double>(render.LastFrame().views[0].opaque.size());
  world.RemoveSystem(render);
  world.DestroyAll();
}
BENCHMARK(BM_RenderFrameBuild)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

// Whole frames at 1280x720 through the GL backend, finished on the GPU (llvmpipe under Xvfb).
// Arguments: meshes in the workshop, and whether the car's wheels turn (moving shadow casters).
void BM_GlWorkshopFrame(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("needs a display: run the bench under xvfb-run");
    return;
  }
  Log::SetConsoleEnabled(false);
  World world;
  // The game's own hidden window and GL context.
  auto host = WindowHost::Create(1280, 720, "bench", {}, /*hidden=*/true);
  if (!host) {
    state.SkipWithError(host.ErrorMessage().c_str());
    return;
  }
  GlBackend& backend = host.Value()->Backend();
  Screen::Set(1280, 720, 96.0f);
  {
    RenderSystem render(backend);
    world.AddSystem(render, SystemRank::Render);
    auto scene = std::make_unique<Scene>("Workshop");
    BuildWorkshop(*scene, static_cast<int>(state.range(0)));
    if (state.range(1))
      for (const auto& root : scene->Roots())
        if (root->Name() == "Wheel") root->AddComponent<Spinner>();
    world.RunScene(std::move(scene));
    for (int i = 0; i < 30; ++i) world.RunFrame(1.0f / 60.0f);
    glFinish();
    const double cpuBefore = tq::bench::ProcessCpuSeconds();
    const auto allocations = bench::AllocationCount();
    for (auto _ : state) {
      world.RunFrame(1.0f / 60.0f);
      glFinish();
    }
    const auto iterations = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["allocs/frame"] = static_cast<double>(bench::AllocationCount() - allocations) / iterations;
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cpu_ms/frame"] = (tq::bench::ProcessCpuSeconds() - cpuBefore) * 1000.0 / iterations;
    state.counters["draws"] = backend.DrawCalls();
    world.RemoveSystem(render);
    world.DestroyAll();
  }
}
BENCHMARK(BM_GlWorkshopFrame)
    ->ArgsProduct({{100, 300}, {0, 1}})
    ->ArgNames({"meshes", "moving"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

} // namespace
