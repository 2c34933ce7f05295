#pragma once
// The physics world of one engine World, over Bullet: bodies, colliders, trigger volumes, wheel
// colliders, the layers' collision matrix and the queries (ray casts, sphere casts, overlaps).
//
// Runs as a FrameSystem at SystemRank::Physics. Each fixed step, after the behaviours'
// FixedUpdate: (1) fields and moved Transforms are handed to Bullet, (2) vehicles and Bullet step
// once by the fixed delta, (3) simulated bodies write their Transforms, (4) contact callbacks run
// in this order: trigger leaves, trigger enters, collision leaves, collision enters; within each
// group pairs go by the order their colliders joined the world (older first), and for each pair
// the first collider's behaviours hear first, then the second's. The behaviours told are the
// active, enabled ones on the collider's object and, when the collider belongs to a body on
// another object, on the body's object. A callback may destroy, deactivate or move anything:
// what is gone by the time its turn comes is skipped, and a pair whose enter was never delivered
// gets no leave. A collider leaving the world (disabled, deactivated, destroyed) tells its
// partners at once, before it goes; the leaving side itself is told nothing.
//
// Components reach their world's physics through PhysicsSystem::Of(component). Main thread only.

#include "engine/core/FrameSystem.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/RaycastHit.h"
#include "engine/reflect/LayerMask.h"
#include "engine/render/Ray.h"

#include <glm/vec3.hpp>
#include <limits>
#include <memory>
#include <vector>

namespace tq {

class Collider;
class Component;
class Rigidbody;
class WheelCollider;

class PhysicsSystem final : public FrameSystem {
public:
  /// Stands for "no length limit" in the queries; such rays are cast kUnlimitedRange metres.
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();
  /// How far an unlimited ray or cast reaches, metres (far past any scene).
  static constexpr float kUnlimitedRange = 10000.0f;

  PhysicsSystem();
  ~PhysicsSystem() override;
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;

  /// The physics of the world `component` runs in, or nullptr (no world, or no physics in it).
  static PhysicsSystem* Of(const Component& component);

  /// Metres per second²; default (0, -9.81, 0).
  glm::vec3 Gravity() const;
  void SetGravity(const glm::vec3& gravity);
  /// Which layers touch which; changing it applies from the next fixed step.
  const CollisionMatrix& Layers() const { return m_layers; }
  void SetLayers(const CollisionMatrix& layers);

  // --- Queries ------------------------------------------------------------------------------
  // Every query takes a layer mask (colliders on other layers are invisible to it) and whether
  // trigger volumes count. Bad input (NaN or infinite positions, a zero or non-finite direction,
  // a negative or NaN length or radius) is refused with an error in the log and finds nothing.
  // A length of kInfinity is allowed and means "as far as it goes". Queries see colliders that
  // joined or left at once; a Transform moved by code is seen by the next fixed step and by the
  // first query of each frame (call Sync() to have it seen sooner).

  /// Closest hit along the ray within `maxDistance` metres; fills `hit` and returns true.
  bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance = kInfinity,
               LayerMask mask = LayerMask::Everything(),
               QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity, LayerMask mask = LayerMask::Everything(),
               QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
  /// Every hit along the ray, nearest first, into `hits` (cleared first); returns the count.
  int RaycastAll(const Ray& ray, std::vector<RaycastHit>& hits, float maxDistance = kInfinity,
                 LayerMask mask = LayerMask::Everything(),
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
  /// Sweeps a sphere of `radius` along the ray; the first collider it would touch. Colliders
  /// already overlapping the sphere at its start are not reported.
  bool SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance = kInfinity,
                  LayerMask mask = LayerMask::Everything(),
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
  /// Colliders touching or inside the sphere, into `out` (cleared first), each once.
  int OverlapSphere(const glm::vec3& centre, float radius, std::vector<Collider*>& out,
                    LayerMask mask = LayerMask::Everything(),
                    QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);

  // --- FrameSystem --------------------------------------------------------------------------
  void OnInput(World& world) override;
  void OnFixedStep(World& world, float fixedDelta) override;
  /// Writes the interpolated poses of interpolating bodies for this frame.
  void OnAnimate(World& world) override;

  // --- Used by the physics components only --------------------------------------------------
  void Add(Collider& collider);
  void Remove(Collider& collider);
  void Add(Rigidbody& body);
  void Remove(Rigidbody& body);
  void Add(WheelCollider& wheel);
  void Remove(WheelCollider& wheel);
  /// Brings Bullet up to date with the components now (normally done before each step and query).
  void Sync();

  /// Number of colliders and bodies in the world (for tests and statistics).
  int ColliderCount() const;
  int BodyCount() const;

  class Impl;

private:
  std::unique_ptr<Impl> m_impl;
  CollisionMatrix m_layers;
};

} // namespace tq
