#pragma once
// What the physics world keeps per collider, body and wheel beside the Bullet objects. Internal
// to the physics module: only its sources include this (and Bullet with it).

#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <memory>
#include <vector>

namespace tq {

class WheelCollider;
class VehicleRig;
struct BodyRecord;
struct ColliderRecord;

/// Hung on every Bullet collision object as its user pointer: who it is and how it filters.
struct ObjectTag {
  ColliderRecord* collider = nullptr; ///< a standalone collider (static or trigger)
  BodyRecord* body = nullptr;         ///< the body it is (compound) or follows (trigger on a body)
  int layer = 0;
  bool trigger = false;
  bool moving = false;  ///< part of or following a body
  bool dynamic = false; ///< a body that is not kinematic
};

struct ColliderRecord {
  Collider* collider = nullptr;
  Ref<Collider> alive;
  std::uint64_t order = 0;

  // What the Bullet side was last built from.
  bool built = false;
  BodyRecord* owner = nullptr;
  bool trigger = false;
  int layer = 0;
  glm::vec3 center{0.0f};
  glm::vec3 scale{1.0f};
  PhysicMaterial material;
  ColliderShapeKey key;

  // The body OwnerOf last found, and the object-tree version and body changes it was found at.
  BodyRecord* foundOwner = nullptr;
  std::uint64_t ownerTree = ~std::uint64_t{0};
  std::uint64_t ownerBodies = ~std::uint64_t{0};

  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object; ///< standalone colliders only
  int childIndex = -1;                       ///< index in the owner's compound (solid on a body)
  glm::mat4 placedFrom{0.0f};                ///< the Transform matrix a static object was placed from
  ObjectTag tag;
};

struct BodyRecord {
  Rigidbody* body = nullptr;
  Ref<Rigidbody> alive;
  std::uint64_t order = 0;

  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> rigid;
  std::vector<ColliderRecord*> children; ///< solid colliders, by compound child index
  bool dirty = true;                     ///< compound or mass must be rebuilt
  bool inWorld = false;
  ObjectTag tag;

  // Field values Bullet was last given.
  float mass = -1.0f, drag = -1.0f, angularDrag = -1.0f, sleepThreshold = -1.0f;
  bool useGravity = true, kinematic = false;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;
  glm::vec3 comLocal{0.0f};
  glm::vec3 gravity{0.0f};

  btVector3 velocityBeforeStep{0, 0, 0}; ///< for the relative velocity of collisions
  // The Transform's world pose as this body last wrote it (so a change by code, or a moving
  // parent, reads as a teleport).
  bool wrote = false;
  glm::vec3 writtenPosition{0.0f};
  glm::quat writtenRotation{1.0f, 0.0f, 0.0f, 0.0f};
  // Poses at the last two fixed steps, for interpolation.
  btTransform previous = btTransform::getIdentity();
  btTransform current = btTransform::getIdentity();
  bool hasKinematicTarget = false;
  bool kinematicMoved = false; ///< a kinematic target was taken this step: write the Transform
  btTransform kinematicTarget = btTransform::getIdentity();
  btVector3 frozenAt{0, 0, 0};

  VehicleRig* vehicle = nullptr;
};

/// The tag of a Bullet object of ours (nullptr for query probes).
inline ObjectTag* TagOf(const btCollisionObject* object) {
  return object ? static_cast<ObjectTag*>(object->getUserPointer()) : nullptr;
}

/// The collider a Bullet hit or contact refers to: a standalone object's own, or a body
/// compound's child `childIndex` (-1 or out of range: the first child).
inline ColliderRecord* HitCollider(const btCollisionObject* object, int childIndex) {
  const ObjectTag* tag = TagOf(object);
  if (!tag) return nullptr;
  if (tag->collider) return tag->collider;
  if (!tag->body) return nullptr;
  const auto& children = tag->body->children;
  if (children.empty()) return nullptr;
  if (childIndex < 0 || childIndex >= static_cast<int>(children.size())) return children[0];
  return children[static_cast<size_t>(childIndex)];
}

} // namespace tq
