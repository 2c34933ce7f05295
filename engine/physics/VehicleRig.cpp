#include "engine/physics/VehicleRig.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/PhysicsRecords.h"
#include "engine/physics/WheelCollider.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <algorithm>
#include <array>
#include <btBulletDynamicsCommon.h>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace tq {

using bullet::ToBt;
using bullet::ToGlm;

namespace {
// Tyre friction coefficient at forwardFriction = sidewaysFriction = 1.
constexpr float kTyreGrip = 1.2f;
// Side forces act this far (0..1) from the contact towards the centre of mass: keeps a car on
// its wheels in hard corners, as real cars' lower roll centres do.
constexpr float kRollInfluence = 0.15f;
} // namespace

// Suspension rays: they see what the chassis collides with (by the layer matrix), never the
// chassis itself nor trigger volumes. Remembers which collider each wheel's ray found.
class WheelRaycaster final : public btVehicleRaycaster {
public:
  WheelRaycaster(btDiscreteDynamicsWorld& world, BodyRecord& body, const CollisionMatrix& layers)
      : m_world(world), m_body(body), m_layers(layers) {}

  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    Collector collector(m_body, m_layers.TouchedBy(m_body.body->GetGameObject().Layer()));
    m_world.rayTest(from, to, collector);
    ColliderRecord* ground = collector.ground;
    if (m_call < hits.size()) hits[m_call] = ground;
    ++m_call;
    if (!ground) return nullptr;
    result.m_hitPointInWorld = from.lerp(to, collector.m_closestHitFraction);
    result.m_hitNormalInWorld = collector.normal.normalized();
    result.m_distFraction = collector.m_closestHitFraction;
    return const_cast<btCollisionObject*>(collector.m_collisionObject);
  }

  void BeginStep(size_t wheels) {
    hits.assign(wheels, nullptr);
    m_call = 0;
  }

  std::vector<ColliderRecord*> hits; // per wheel, this step

private:
  struct Collector final : btCollisionWorld::RayResultCallback {
    Collector(BodyRecord& b, LayerMask m) : body(b), mask(m) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const ObjectTag* tag = TagOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
      return tag && tag->body != &body && !tag->trigger;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
      const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      ColliderRecord* c = HitCollider(r.m_collisionObject, child);
      if (!c || c->trigger || !mask.Contains(c->layer)) return m_closestHitFraction;
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
      normal = normalInWorldSpace ? r.m_hitNormalLocal
                                  : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      ground = c;
      return r.m_hitFraction;
    }
    BodyRecord& body;
    LayerMask mask;
    ColliderRecord* ground = nullptr;
    btVector3 normal{0, 1, 0};
  };

  btDiscreteDynamicsWorld& m_world;
  BodyRecord& m_body;
  const CollisionMatrix& m_layers;
  size_t m_call = 0;
};

VehicleRig::VehicleRig(btDiscreteDynamicsWorld& world, BodyRecord& body, const CollisionMatrix& layers)
    : m_world(world), m_body(body), m_raycaster(std::make_unique<WheelRaycaster>(world, body, layers)) {}

VehicleRig::~VehicleRig() { Detach(); }

void VehicleRig::Detach() {
  if (m_vehicle) {
    m_world.removeAction(m_vehicle.get());
    m_vehicle.reset();
  }
  for (WheelCollider* w : m_wheels) {
    w->m_rig = nullptr;
    w->m_index = -1;
    w->m_grounded = false;
  }
  m_wheels.clear();
}

void VehicleRig::Forget(WheelCollider& wheel) {
  if (std::find(m_wheels.begin(), m_wheels.end(), &wheel) == m_wheels.end()) return;
  std::vector<WheelCollider*> rest;
  for (WheelCollider* w : m_wheels)
    if (w != &wheel) rest.push_back(w);
  wheel.m_rig = nullptr;
  wheel.m_index = -1;
  Rebuild(rest);
}

void VehicleRig::Rebuild(const std::vector<WheelCollider*>& wheels) {
  const std::vector<WheelCollider*> keep = wheels; // `wheels` may be m_wheels itself
  Detach();
  m_dirty = false;
  m_wheels = keep;
  if (m_wheels.empty() || !m_body.rigid) return;

  btRaycastVehicle::btVehicleTuning tuning;
  m_vehicle = std::make_unique<btRaycastVehicle>(tuning, m_body.rigid.get(), m_raycaster.get());
  m_vehicle->setCoordinateSystem(0, 1, 2);
  m_body.rigid->setActivationState(DISABLE_DEACTIVATION);

  const Transform& chassis = m_body.body->GetTransform();
  const glm::quat toChassis = glm::inverse(chassis.Rotation());
  const glm::vec3 origin = chassis.Position() + chassis.Rotation() * m_body.comLocal;
  for (size_t i = 0; i < m_wheels.size(); ++i) {
    WheelCollider& w = *m_wheels[i];
    const glm::vec3 mount = toChassis * (w.GetTransform().Position() - origin);
    m_vehicle->addWheel(ToBt(mount), btVector3(0, -1, 0), btVector3(-1, 0, 0), std::max(w.suspensionDistance, 0.01f),
                        std::max(w.radius, 0.01f), tuning, false);
    w.m_rig = this;
    w.m_index = static_cast<int>(i);
  }
  m_world.addAction(m_vehicle.get());
}

void VehicleRig::BeforeStep(float dt) {
  if (!m_vehicle) return;
  const float mass = m_body.rigid->getInvMass() > 0 ? 1.0f / m_body.rigid->getInvMass() : 1.0f;
  m_raycaster->BeginStep(m_wheels.size());
  for (size_t i = 0; i < m_wheels.size(); ++i) {
    const WheelCollider& w = *m_wheels[i];
    btWheelInfo& info = m_vehicle->getWheelInfo(static_cast<int>(i));
    const float radius = std::max(w.radius, 0.01f);
    const float travel = std::max(w.suspensionDistance, 0.01f);
    info.m_wheelsRadius = radius;
    info.m_suspensionRestLength1 = travel;
    info.m_maxSuspensionTravelCm = travel * 100.0f;
    // Bullet's suspension constants are per kilogram of chassis; ours are per wheel in newtons.
    info.m_suspensionStiffness = std::max(w.suspensionSpring, 0.0f) / mass;
    info.m_wheelsDampingCompression = std::max(w.suspensionDamper, 0.0f) / mass;
    info.m_wheelsDampingRelaxation = std::max(w.suspensionDamper, 0.0f) / mass;
    info.m_maxSuspensionForce = std::max(w.suspensionSpring, 0.0f) * travel * 4.0f;
    info.m_frictionSlip = kTyreGrip * std::max(0.0f, std::min(w.forwardFriction, w.sidewaysFriction));
    info.m_rollInfluence = kRollInfluence;
    m_vehicle->setSteeringValue(glm::radians(w.steerAngle), static_cast<int>(i));
    m_vehicle->applyEngineForce(w.motorTorque / radius, static_cast<int>(i));
    // Bullet brakes with an impulse limit per step.
    m_vehicle->setBrake(std::max(w.brakeTorque, 0.0f) / radius * dt, static_cast<int>(i));
  }
  BrakeFully(dt);
}

// Bullet lets each braking wheel cancel only its share (one of the wheels on the ground) of the
// rolling speed, so a car held by its two rear brakes creeps down a slope. While nearly stopped,
// the braking wheels hold the car themselves: each cancels its part of the speed the coming step
// would reach, within its brake's and tyre's limit, and Bullet finds nothing left to do.
void VehicleRig::BrakeFully(float dt) {
  constexpr float kHoldBelow = 1.0f; // metres per second
  btRigidBody& chassis = *m_body.rigid;
  struct Hold {
    btVector3 forward, at;
    float coming = 0, denominator = 0, limit = 0;
  };
  std::array<Hold, 16> holds{};
  const size_t count = std::min(m_wheels.size(), holds.size());
  float totalLimit = 0.0f;
  const btVector3 gravity = chassis.getGravity();
  for (size_t i = 0; i < count; ++i) {
    const WheelCollider& w = *m_wheels[i];
    if (!w.m_grounded) continue;
    if (w.motorTorque != 0.0f) return; // driven: nothing to hold
    if (w.brakeTorque <= 0.0f) continue;
    const btWheelInfo& info = m_vehicle->getWheelInfo(static_cast<int>(i));
    Hold& h = holds[i];
    h.forward = ToBt(w.m_hit.normal).cross(info.m_raycastInfo.m_wheelAxleWS);
    if (h.forward.length2() < 1e-8f) continue;
    h.forward.normalize();
    h.at = ToBt(w.m_hit.point) - chassis.getCenterOfMassPosition();
    const float speed = chassis.getVelocityInLocalPoint(h.at).dot(h.forward);
    if (std::abs(speed) > kHoldBelow) return; // rolling: Bullet's brakes do the work
    h.denominator = chassis.computeImpulseDenominator(ToBt(w.m_hit.point), h.forward);
    if (h.denominator <= 0.0f) continue;
    h.coming = speed + gravity.dot(h.forward) * dt;
    h.limit = std::min(w.brakeTorque / std::max(w.radius, 0.01f) * dt,
                       std::max(w.m_hit.force, 0.0f) * dt * info.m_frictionSlip);
    totalLimit += h.limit;
  }
  if (totalLimit <= 0.0f) return;
  // Each brake takes a part of the hold in proportion to what it can give.
  for (size_t i = 0; i < count; ++i) {
    const Hold& h = holds[i];
    if (h.limit <= 0.0f) continue;
    const float impulse = std::clamp(-h.coming / h.denominator * (h.limit / totalLimit), -h.limit, h.limit);
    chassis.applyImpulse(h.forward * impulse, h.at);
  }
}

void VehicleRig::AfterStep(float dt) {
  if (!m_vehicle) return;
  const btTransform& chassis = m_body.rigid->getWorldTransform();
  const btTransform toChassis = chassis.inverse();
  for (size_t i = 0; i < m_wheels.size(); ++i) {
    WheelCollider& w = *m_wheels[i];
    const int index = static_cast<int>(i);
    const btWheelInfo& info = m_vehicle->getWheelInfo(index);
    const auto& ray = info.m_raycastInfo;
    w.m_grounded = ray.m_isInContact; // read before updateWheelTransform, which clears it
    w.m_rpm = dt > 0 ? info.m_deltaRotation / dt * 60.0f / glm::two_pi<float>() : 0.0f;
    w.m_spin = info.m_rotation;
    const float travel = std::max(info.m_suspensionRestLength1, 1e-3f);
    w.m_compression = std::clamp((travel - ray.m_suspensionLength) / travel, 0.0f, 1.0f);
    ColliderRecord* ground = i < m_raycaster->hits.size() ? m_raycaster->hits[i] : nullptr;
    w.m_ground = Ref<Collider>(w.m_grounded && ground ? ground->collider : nullptr);
    if (w.m_grounded) {
      w.m_hit.point = ToGlm(ray.m_contactPointWS);
      w.m_hit.normal = ToGlm(ray.m_contactNormalWS);
      w.m_hit.force = info.m_wheelsSuspensionForce;
      w.m_hit.forwardSlip = 1.0f - std::clamp(info.m_skidInfo, 0.0f, 1.0f);
      const btVector3 contact = ray.m_contactPointWS - m_body.rigid->getCenterOfMassPosition();
      const btVector3 velocity = m_body.rigid->getVelocityInLocalPoint(contact);
      w.m_hit.sidewaysSlip = static_cast<float>(velocity.dot(ray.m_wheelAxleWS));
    } else {
      w.m_hit = WheelHit{};
    }
    // Pose relative to the chassis object: the centre down the suspension, steered, then spun.
    m_vehicle->updateWheelTransform(index, false);
    const btVector3 centre = toChassis(ray.m_hardPointWS + ray.m_wheelDirectionWS * ray.m_suspensionLength);
    w.m_localPosition = ToGlm(centre) + m_body.comLocal;
    w.m_localRotation =
        glm::angleAxis(info.m_steering, glm::vec3(0, 1, 0)) * glm::angleAxis(info.m_rotation, glm::vec3(1, 0, 0));
    w.m_posed = true;
  }
}

} // namespace tq
