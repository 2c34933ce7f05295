#pragma once
// Base of the shapes that collide or, as trigger volumes, report who is inside.
//
// A collider moves with the nearest Rigidbody on its object or above it; without one it is static.
// Solid colliders of one body form one compound; a trigger is always its own volume that follows
// its object. Enabling the behaviour (and activating the object) adds the collider to the physics
// world at once, disabling, deactivating or destroying it removes it at once, and whoever was
// touching it gets its leave callback then. Fields may change at run time: the next fixed step (or
// the first query of the next frame) rebuilds what changed. The layer of the collider is its
// object's layer; a body's colliders meet other objects by the body's layer in the collision
// matrix, while queries test each collider's own layer.

#include "engine/core/Behaviour.h"
#include "engine/physics/PhysicMaterial.h"

#include <cstdint>
#include <glm/vec3.hpp>
#include <memory>

class btCollisionShape;

namespace tq {

class PhysicsSystem;
class Rigidbody;
struct ColliderRecord;

/// What a collider's Bullet shape was built from; a change rebuilds it.
struct ColliderShapeKey {
  int kind = 0;
  float a = 0, b = 0, c = 0, d = 0;
  const void* source = nullptr;
  std::uint64_t revision = 0;
  friend bool operator==(const ColliderShapeKey&, const ColliderShapeKey&) = default;
};

class Collider : public Behaviour {
public:
  ~Collider() override;

  /// A trigger volume reports enter and leave instead of pushing things apart.
  bool isTrigger = false;
  /// Offset of the shape from the object's origin, in the object's local axes (scaled with it).
  glm::vec3 center{0.0f};
  /// Surface friction and bounciness.
  PhysicMaterial material;

  /// The body this collider moves with, or nullptr for a static collider.
  Rigidbody* AttachedRigidbody() const;

  void OnEnable() override;
  void OnDisable() override;

  // Used by the physics system only.
  /// The collider's shape in its own unscaled space, centred on its origin; `moving` when it
  /// becomes part of a body.
  virtual std::unique_ptr<btCollisionShape> CreateShape(bool moving) = 0;
  /// The numbers CreateShape() builds from.
  virtual ColliderShapeKey ShapeKey() const = 0;

private:
  friend class PhysicsSystem;
  PhysicsSystem* m_system = nullptr;
  ColliderRecord* m_record = nullptr;
};

} // namespace tq
