// A Garage-sized physics world headless: one car on four wheel colliders driving circles, 40
// static colliders, 20 dynamic bodies, 20 trigger volumes and 100 ray casts a frame. Reports the
// time per fixed step and the heap allocations per steady step, ours (operator new) and Bullet's
// (its aligned allocator) apart.

#include "bench/AllocationCounter.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CarController.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/WheelCollider.h"

#include <LinearMath/btAlignedAllocator.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>

namespace {

// Separate from the counter of the same name in BenchSupport.cpp. This allocator does not call
// NoteForeignAllocation, so Bullet's blocks are counted here but their stacks are not kept.
std::atomic<std::uint64_t> g_bulletAllocations{0};
void* CountedBulletAlloc(size_t size) {
  g_bulletAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size);
}
void BulletFree(void* p) { std::free(p); }

// Drives the car in circles and casts 100 rays a frame, as the taps and the player's ground and
// obstacle rays would.
class Driver : public tq::Behaviour {
public:
  // Neither pointer is owned or checked for null; both must be set before the world runs its first
  // frame.
  tq::CarController* car = nullptr;
  tq::PhysicsSystem* physics = nullptr;
  int hits = 0;
  void FixedUpdate() override { car->Move(0.6f, 0.5f, 0.0f, 0.0f); }
  void Update() override {
    tq::RaycastHit hit;
    // A 10 by 10 grid, 2 apart, from -9 to 9 on both axes: ray 37 starts at x = 7 * 2 - 9 = 5 and
    // z = 3 * 2 - 9 = -3. From height 5 a length of 10 reaches past the floor's top at 0. Triggers
    // are ignored, so the volumes give no hits.
    for (int i = 0; i < 100; ++i) {
      const float x = static_cast<float>(i % 10) * 2.0f - 9.0f;
      const float z = static_cast<float>(i / 10) * 2.0f - 9.0f;
      hits += physics->Raycast({x, 5.0f, z}, {0, -1, 0}, hit, 10.0f, tq::LayerMask::Everything(),
                               tq::QueryTriggerInteraction::Ignore);
    }
  }
};

// Adds a collider and no Rigidbody, so the box is static unless the caller adds one. The position
// is the box's centre: the floor, 1 thick at y = -0.5, has its top at 0.
tq::GameObject& Box(tq::Scene& scene, const char* name, const glm::vec3& at, const glm::vec3& size) {
  tq::GameObject& o = scene.CreateObject(name);
  o.GetTransform().SetPosition(at);
  o.AddComponent<tq::BoxCollider>().size = size;
  return o;
}

tq::CarController& Car(tq::Scene& scene) {
  tq::GameObject& car = scene.CreateObject("Car");
  car.GetTransform().SetPosition({0, 0.2f, -4});
  car.AddComponent<tq::Rigidbody>().mass = 1200.0f;
  auto& shell = car.AddComponent<tq::BoxCollider>();
  shell.size = {1.8f, 0.6f, 4.0f};
  // Raises the 0.6 high shell so that its underside is 0.45 above the car's origin, leaving room
  // for the wheels below.
  shell.center = {0, 0.75f, 0};
  auto& controller = car.AddComponent<tq::CarController>();
  const glm::vec3 mounts[] = {{-0.8f, 0.6f, 1.3f}, {0.8f, 0.6f, 1.3f}, {-0.8f, 0.6f, -1.3f}, {0.8f, 0.6f, -1.3f}};
  // Collider and mesh are appended in the same pass, so one index means the same wheel in both
  // lists. Keep them paired, and the two mounts at positive z first.
  for (const auto& mount : mounts) {
    tq::GameObject& w = tq::Scene::CreateChild(car, "Wheel");
    w.GetTransform().SetLocalPosition(mount);
    controller.WheelColliders.emplace_back(&w.AddComponent<tq::WheelCollider>());
    tq::GameObject& model = tq::Scene::CreateChild(w, "Model");
    controller.WheelMeshes.emplace_back(&model.GetTransform());
  }
  return controller;
}

void BM_GaragePhysicsStep(benchmark::State& state) {
  // Stays installed after this benchmark. Both this pair and the one in BenchSupport.cpp use
  // malloc and free, so a block made under one can be freed under the other.
  btAlignedAllocSetCustom(&CountedBulletAlloc, &BulletFree);
  tq::Log::SetConsoleEnabled(false);
  {
    tq::World world;
    auto& physics = world.AddSystem<tq::PhysicsSystem>(tq::SystemRank::Physics);
    auto scene = std::make_unique<tq::Scene>("Bench");
    Box(*scene, "Floor", {0, -0.5f, 0}, {60, 1, 60});
    // With the floor these make the 40 static colliders, in three rows of 13 from x = -18 to 18.
    // Number 27 is 27 % 13 = 1 along, so x = -15, in the row at z = 20.
    for (int i = 0; i < 39; ++i) // walls, shelves, the lift, benches
      Box(*scene, "Static",
          {static_cast<float>(i % 13) * 3.0f - 18.0f, 0.5f, i < 13 ? 24.0f : (i < 26 ? -24.0f : 20.0f)},
          {1.5f, 1.0f, 1.0f});
    // Five columns, four layers. The integer division picks the layer: crate 12 is at x = 2 * 1.2
    // - 16 = -13.6 and y = 0.4 + 2 * 0.8 = 2.0. The layer step equals the crate's height, so each
    // starts resting on the one below.
    for (int i = 0; i < 20; ++i) { // crates and barrels, a few stacked
      tq::GameObject& o = Box(*scene, "Crate", {static_cast<float>(i % 5) * 1.2f - 16.0f, 0.4f + (i / 5) * 0.8f, 6.0f},
                              {0.8f, 0.8f, 0.8f});
      o.AddComponent<tq::Rigidbody>().mass = 20.0f;
    }
    // Five by four, 4 apart and standing on the floor: volume 13 is at x = 3 * 4 - 8 = 4 and z = 2
    // * 4 - 6 = 2.
    for (int i = 0; i < 20; ++i) { // mission step volumes
      tq::GameObject& o = Box(*scene, "Volume",
                              {static_cast<float>(i % 5) * 4.0f - 8.0f, 1.0f, static_cast<float>(i / 5) * 4.0f - 6.0f},
                              {2.0f, 2.0f, 2.0f});
      o.GetComponent<tq::BoxCollider>()->isTrigger = true;
    }
    tq::CarController& car = Car(*scene);
    auto& driver = scene->CreateObject("Driver").AddComponent<Driver>();
    // Set before RunScene, because the driver uses both pointers as soon as its callbacks run.
    // Moving the scene's unique_ptr leaves the objects where they are, so the references stay
    // valid.
    driver.car = &car;
    driver.physics = &physics;
    world.RunScene(std::move(scene));
    for (int i = 0; i < 300; ++i) world.RunFrame(tq::Time::kFixedDeltaTime); // settled, every pair seen

    // Both counters are read after the warm-up, so building the world and settling the crates do
    // not weigh on the steps.
    const std::uint64_t before = tq::bench::AllocationCount();
    const std::uint64_t bulletBefore = g_bulletAllocations.load();
    std::uint64_t steps = 0;
    for (auto _ : state) {
      world.RunFrame(tq::Time::kFixedDeltaTime); // one frame, one fixed step
      ++steps;
    }
    // Captures steps by reference and is called only after the loop; it gives 0 when no step ran.
    const auto per = [&](std::uint64_t n) { return steps ? static_cast<double>(n) / static_cast<double>(steps) : 0.0; };
    state.counters["allocs_per_step"] = per(tq::bench::AllocationCount() - before);
    state.counters["bullet_allocs_per_step"] = per(g_bulletAllocations.load() - bulletBefore);
    state.counters["colliders"] = physics.ColliderCount();
    state.counters["bodies"] = physics.BodyCount();
    // Shows whether the car was really moving: a speed near 0 would mean the steps were measured
    // with it at rest.
    state.counters["km_per_h"] = car.CurrentSpeed();
    // Uses the hit total, so the compiler cannot treat the ray results as unneeded.
    benchmark::DoNotOptimize(driver.hits);
  }
  tq::Log::SetConsoleEnabled(true);
}
BENCHMARK(BM_GaragePhysicsStep)->Unit(benchmark::kMicrosecond);

} // namespace
