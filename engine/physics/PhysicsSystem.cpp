/*
 * Mirrors collider, body and wheel components into a Bullet world, steps that world and writes the
 * simulated poses back to the Transforms. Components join and leave through Add and Remove, which
 * only keep records; Sync later compares each record with its component and rebuilds what differs.
 * A fixed step syncs, simulates, writes poses, moves trigger volumes after their bodies and then
 * updates the contacts, in that order. Queries share the m_synced flag to avoid syncing again when
 * nothing asked for it, and OnAnimate draws interpolated bodies between their last two simulated
 * poses. Bullet holds raw pointers into the records, so an object must leave the Bullet world
 * before its record is freed.
 */
#include "engine/physics/PhysicsSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collision.h"
#include "engine/physics/ContactTracker.h"
#include "engine/physics/PhysicsRecords.h"
#include "engine/physics/VehicleRig.h"
#include "engine/physics/WheelCollider.h"

#include <BulletCollision/CollisionDispatch/btCollisionDispatcherMt.h>
#include <algorithm>
#include <btBulletDynamicsCommon.h>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

namespace tq {

using bullet::ToBt;
using bullet::ToGlm;

namespace {

// Layers, triggers and kinds decide which pairs Bullet looks at; see PhysicsSystem.h.
class PairFilter final : public btOverlapFilterCallback {
public:
  // The matrix is held by reference to the system's own m_layers, so an assignment in SetLayers is
  // seen here without setting a new filter.
  explicit PairFilter(const CollisionMatrix& layers) : m_layers(layers) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const ObjectTag* a = TagOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const ObjectTag* b = TagOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return true; // query objects (overlap tests) carry no tag
    return Touch(*a, *b);
  }
  // The tests run from cheapest to dearest. A body never pairs with its own triggers, two things
  // that both stay put never pair, and two solids need at least one dynamic body: a kinematic lift
  // against a static floor is refused, while a trigger on that lift against the same floor passes
  // on to the layer matrix.
  bool Touch(const ObjectTag& a, const ObjectTag& b) const {
    if (a.body && a.body == b.body) return false;
    if (!a.moving && !b.moving) return false;
    if (!a.trigger && !b.trigger && !a.dynamic && !b.dynamic) return false;
    return m_layers.Touches(a.layer, b.layer);
  }

private:
  const CollisionMatrix& m_layers;
};

// NaN and infinity both fail, so bad input is stopped before it reaches Bullet's bounding-box
// tree.
bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace

// ---------------------------------------------------------------------------------------------

class PhysicsSystem::Impl {
public:
  explicit Impl(PhysicsSystem& owner)
      : m_owner(owner), m_configuration(PoolSizes()), m_dispatcher(&m_configuration), m_filter(owner.m_layers),
        m_world(&m_dispatcher, &m_broadphase, &m_solver, &m_configuration) {
    // World units follow from this default: y is up, and one unit is a metre if time is in
    // seconds.
    m_world.setGravity(btVector3(0, -9.81f, 0));
    // Replaces Bullet's group and mask test, which is why objects are added below with the default
    // filter groups. Bullet asks when two bounding boxes begin to overlap and keeps the pair after
    // that, so a changed layer needs the object to be added again.
    m_world.getPairCache()->setOverlapFilterCallback(&m_filter);
    m_world.getDispatchInfo().m_allowedCcdPenetration = 0.01f;
  }

  // Takes everything apart from the dependents down: rigs refer to body records and the world, and
  // colliders mark their owner dirty, so bodies go after both. The components may live on, so
  // their back pointers are cleared. Objects must leave the world here because the record lists
  // are destroyed before m_world, whose own destructor still walks the objects it holds.
  ~Impl() {
    for (auto& v : m_vehicles) v->Detach();
    m_vehicles.clear();
    for (auto& c : m_colliders) {
      c->collider->m_system = nullptr;
      c->collider->m_record = nullptr;
      DetachCollider(*c);
    }
    for (auto& b : m_bodies) {
      b->body->m_system = nullptr;
      b->body->m_record = nullptr;
      RemoveBodyFromWorld(*b);
    }
    for (auto& w : m_wheels) w->DetachFromPhysics();
  }

  // Bullet fills its contact and algorithm pools at construction (4096 of each by default, 4 MB
  // resident); a workshop has a few hundred touching pairs at most, and beyond the pools Bullet
  // allocates from the heap.
  static btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    return info;
  }

  PhysicsSystem& m_owner;
  // Declaration order matters from here to m_world: each is built from those above it, and
  // destruction runs the other way, so the world goes before the solver, broadphase and dispatcher
  // it uses.
  btDefaultCollisionConfiguration m_configuration;
  btCollisionDispatcher m_dispatcher;
  btDbvtBroadphase m_broadphase;
  btSequentialImpulseConstraintSolver m_solver;
  PairFilter m_filter;
  btDiscreteDynamicsWorld m_world;

  // Records are held by pointer so that their addresses stay fixed while the vector grows.
  // Components, Bullet user pointers and other records all point at them.
  std::vector<std::unique_ptr<ColliderRecord>> m_colliders; // in joining order
  std::vector<std::unique_ptr<BodyRecord>> m_bodies;
  // Not owned: the wheels are components, and Remove takes them out of this list.
  std::vector<WheelCollider*> m_wheels;
  std::vector<WheelCollider*> m_wheelScratch;
  // Owns the rigs; BodyRecord::vehicle is a plain pointer to one of these and must be cleared when
  // the rig goes.
  std::vector<std::unique_ptr<VehicleRig>> m_vehicles;
  // Shared by colliders and bodies, so an order number is never given to two records.
  std::uint64_t m_nextOrder = 1;
  std::uint64_t m_bodyChanges = 0; // bodies added or removed: owners found before may be stale
  bool m_synced = false;           // nothing changed since the last Sync as far as queries need to know
  ContactTracker m_contacts;

  // --- Placement helpers ----------------------------------------------------------------

  static glm::vec3 AbsScale(const Transform& t) { return glm::abs(t.LossyScale()); }

  static btTransform ObjectPose(const Transform& t) { return bullet::Pose(t.Position(), t.Rotation()); }

  // The pose of a standalone collider: its object's pose moved to the scaled centre.
  static btTransform ColliderPose(const ColliderRecord& r) {
    const Transform& t = r.collider->GetTransform();
    return bullet::Pose(t.TransformPoint(r.center), t.Rotation());
  }

  // Bullet puts a body's origin at its centre of mass, so the Transform's position is shifted by
  // the rotated comLocal. With comLocal (0, -0.5, 0) and an unrotated Transform at (0, 1, 0), the
  // body sits at (0, 0.5, 0). WritePose does the reverse.
  btTransform BodyPose(const BodyRecord& b) const {
    const Transform& t = b.body->GetTransform();
    return bullet::Pose(t.Position() + t.Rotation() * b.comLocal, t.Rotation());
  }

  // --- Ownership ------------------------------------------------------------------------

  // The nearest registered body on the collider's object or above it.
  BodyRecord* OwnerOf(const Collider& c) const {
    // The search starts at the collider's own object, so a body there wins over one on a parent. A
    // Rigidbody without a record is passed over and the walk goes on upward; nullptr means the
    // collider is static.
    for (const GameObject* o = &c.GetGameObject(); o; o = o->Parent())
      if (const Rigidbody* body = o->GetComponent<Rigidbody>(); body && body->m_record) return body->m_record;
    return nullptr;
  }

  // Undoes BuildCollider. For a solid on a body, the body's compound still points at the shape
  // freed here, so the owner is marked dirty and RebuildBody has to run before Bullet uses that
  // body again. The object leaves the world before its shape is reset, since it points at that
  // shape too.
  void DetachCollider(ColliderRecord& r) {
    if (r.object) {
      m_world.removeCollisionObject(r.object.get());
      r.object.reset();
    }
    if (r.owner && r.childIndex >= 0) r.owner->dirty = true;
    r.childIndex = -1;
    r.shape.reset();
    r.built = false;
    r.owner = nullptr;
  }

  // May be called again or before the body was ever built: inWorld guards against a second
  // removal. The rigid object itself is kept, so its velocity survives a rebuild.
  void RemoveBodyFromWorld(BodyRecord& b) {
    if (b.rigid && b.inWorld) m_world.removeRigidBody(b.rigid.get());
    b.inWorld = false;
  }

  // --- Building ---------------------------------------------------------------------------

  void BuildShape(ColliderRecord& r, bool moving) {
    r.shape = r.collider->CreateShape(moving);
    // A collider may have no shape to give. It then stays marked as built with neither shape nor
    // object, and is tried again when one of the values in ColliderChanged differs.
    if (!r.shape) return;
    const bool round = r.shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
    const glm::vec3 s = r.scale;
    // A sphere cannot be stretched into an ellipsoid, so it takes the largest axis: scale (1, 2,
    // 3) makes it three times as big all round. Other shapes take the scale axis by axis.
    const float uniform = std::max({s.x, s.y, s.z});
    r.shape->setLocalScaling(round ? btVector3(uniform, uniform, uniform) : ToBt(s));
  }

  void ApplyMaterial(btCollisionObject& object, const PhysicMaterial& m) {
    object.setFriction(std::max(0.0f, m.friction));
    object.setRestitution(std::clamp(m.bounciness, 0.0f, 1.0f));
  }

  // Standalone object for a static collider or a trigger volume.
  void BuildStandalone(ColliderRecord& r) {
    // A trigger on a body counts as moving for CreateShape, while one without an owner may use the
    // shape meant for static objects.
    BuildShape(r, r.owner != nullptr);
    if (!r.shape) return;
    r.object = std::make_unique<btCollisionObject>();
    r.object->setCollisionShape(r.shape.get());
    r.object->setWorldTransform(ColliderPose(r));
    int flags = r.object->getCollisionFlags();
    // Contacts are still found and reported, but the solver does not push anything apart.
    if (r.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    // A follower is flagged kinematic because its pose is set from outside at each step; Bullet
    // treats a static object as one that stays where it is.
    if (r.owner)
      flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    else
      flags |= btCollisionObject::CF_STATIC_OBJECT;
    r.object->setCollisionFlags(flags);
    // Bullet skips a pair when both objects are inactive. Keeping this one active means a body
    // that has gone to sleep inside a trigger or on a static collider is still tested against it.
    r.object->setActivationState(DISABLE_DEACTIVATION);
    ApplyMaterial(*r.object, r.material);
    // The tag must be complete before addCollisionObject, because PairFilter reads it as soon as
    // the world looks for overlaps. It lives inside the record, so the user pointer is good for as
    // long as the record is.
    r.tag = {&r, r.owner, r.layer, r.trigger, r.owner != nullptr, false};
    r.object->setUserPointer(&r.tag);
    m_world.addCollisionObject(r.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    r.placedFrom = r.collider->GetTransform().LocalToWorld();
  }

  // Copies the values ColliderChanged later compares, then builds. A new collider setting that
  // affects the Bullet side has to be added in both methods, or a change to it will go unnoticed.
  void BuildCollider(ColliderRecord& r) {
    const Collider& c = *r.collider;
    r.owner = OwnerOf(c);
    r.trigger = c.isTrigger;
    r.layer = c.GetGameObject().Layer();
    r.center = c.center;
    r.scale = AbsScale(c.GetTransform());
    r.material = c.material;
    r.key = c.ShapeKey();
    r.built = true;
    if (r.trigger || !r.owner) {
      BuildStandalone(r);
    } else {
      // A solid on a body gets a shape but no object of its own. RebuildBody, later in the same
      // Sync, gathers these shapes into the body's compound.
      BuildShape(r, true);
      r.owner->dirty = true;
    }
  }

  // OwnerOf for every collider every step, searched again only when the object trees or the set of
  // bodies changed since it was last found.
  BodyRecord* CachedOwnerOf(ColliderRecord& r) const {
    const std::uint64_t tree = GameObject::HierarchyVersion();
    // foundOwner can point at a freed record once a body has left. Remove raises m_bodyChanges, so
    // that pointer is replaced here before anybody follows it.
    if (r.ownerTree != tree || r.ownerBodies != m_bodyChanges) {
      r.foundOwner = OwnerOf(*r.collider);
      r.ownerTree = tree;
      r.ownerBodies = m_bodyChanges;
    }
    return r.foundOwner;
  }

  // The cheap built test comes first. Values are compared exactly, so the smallest change of scale
  // or centre causes a rebuild; a moved Transform alone does not, as SyncStandalone deals with
  // that.
  bool ColliderChanged(ColliderRecord& r) const {
    const Collider& c = *r.collider;
    return !r.built || r.owner != CachedOwnerOf(r) || r.trigger != c.isTrigger ||
           r.layer != c.GetGameObject().Layer() || r.center != c.center || r.scale != AbsScale(c.GetTransform()) ||
           r.key != c.ShapeKey() || r.material.friction != c.material.friction ||
           r.material.bounciness != c.material.bounciness;
  }

  // Builds the compound, mass and surface anew from the colliders that now belong to the body, and
  // keeps its velocity. The body is out of the world throughout, so Bullet never sees a half-built
  // shape, and putting it back makes the pair filter decide afresh.
  void RebuildBody(BodyRecord& b) {
    RemoveBodyFromWorld(b);
    const Rigidbody& body = *b.body;
    const Transform& bt = body.GetTransform();
    // Scaled but not rotated: BodyPose and WritePose apply the rotation when they need it.
    b.comLocal = body.centerOfMass * AbsScale(bt);
    // The position in this list must equal the child index in the compound, because HitCollider
    // turns Bullet's index into a collider through it. Both are filled in the same order below.
    b.children.clear();
    for (auto& c : m_colliders)
      if (c->built && c->owner == &b && !c->trigger && c->shape) b.children.push_back(c.get());

    btVector3 keepVelocity(0, 0, 0), keepSpin(0, 0, 0);
    // An existing body goes on with its present motion. A new one starts from the pending values,
    // which are also where Remove puts the velocity of a body that leaves, so one that leaves and
    // joins again resumes its motion.
    if (b.rigid) {
      keepVelocity = b.rigid->getLinearVelocity();
      keepSpin = b.rigid->getAngularVelocity();
    } else {
      keepVelocity = ToBt(body.m_pendingVelocity);
      keepSpin = ToBt(body.m_pendingAngularVelocity);
    }
    b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.children.size()));
    // Children are placed relative to the centre of mass, not the Transform's origin. For an
    // unrotated body whose centre of mass is at (10, 0, 0), a collider centred at (11, 0, 0) gets
    // the local position (1, 0, 0).
    const glm::quat inverseBody = glm::inverse(bt.Rotation());
    const glm::vec3 bodyOrigin = bt.Position() + bt.Rotation() * b.comLocal;
    float friction = 0.0f, bounce = 0.0f;
    for (size_t i = 0; i < b.children.size(); ++i) {
      ColliderRecord& c = *b.children[i];
      const Transform& ct = c.collider->GetTransform();
      const glm::vec3 local = inverseBody * (ct.TransformPoint(c.center) - bodyOrigin);
      const glm::quat localRotation = inverseBody * ct.Rotation();
      b.compound->addChildShape(bullet::Pose(local, localRotation), c.shape.get());
      c.childIndex = static_cast<int>(i);
      friction += c.material.friction;
      bounce = std::max(bounce, c.material.bounciness);
    }
    // Bullet takes a mass of zero to mean an immovable object, so a tiny positive mass is the
    // least a body gets.
    const float mass = std::max(body.mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    // An empty compound has no extent to work an inertia from. The stand-by is two fifths of mass
    // times radius squared: for mass 2 and radius 0.1 that is 0.008 on each axis. ApplyFields uses
    // the same figure.
    if (b.children.empty()) {
      const float i = 0.4f * mass * 0.01f; // a 10 cm ball
      inertia.setValue(i, i, i);
    } else {
      b.compound->calculateLocalInertia(mass, inertia);
    }
    const btTransform pose = BodyPose(b);
    if (!b.rigid) {
      btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b.compound.get(), inertia);
      b.rigid = std::make_unique<btRigidBody>(info);
      b.rigid->setUserPointer(&b.tag);
    } else {
      b.rigid->setCollisionShape(b.compound.get());
      b.rigid->setMassProps(mass, inertia);
    }
    b.rigid->setWorldTransform(pose);
    b.rigid->setInterpolationWorldTransform(pose);
    // Both ends are set to the same pose so that Interpolate does not draw a glide from where the
    // body was before the rebuild.
    b.previous = b.current = pose;
    b.rigid->setFriction(b.children.empty() ? 0.6f : friction / static_cast<float>(b.children.size()));
    b.rigid->setRestitution(bounce);
    b.rigid->setLinearVelocity(keepVelocity);
    b.rigid->setAngularVelocity(keepSpin);
    b.rigid->updateInertiaTensor();
    b.mass = body.mass;
    b.kinematic = !body.isKinematic; // forces ApplyFields to set the flags
    b.dirty = false;
    // Must come before addRigidBody, which reads the flags set here to decide whether the body
    // receives the world's gravity.
    ApplyFields(b);
    m_world.addRigidBody(b.rigid.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    b.inWorld = true;
    b.frozenAt = pose.getOrigin();
    b.rigid->activate(true);
    // Without this the next SyncBody would take the pose just used for a move made by code.
    RememberWritten(b);
    if (b.vehicle) b.vehicle->MarkForRebuild(); // its wheel mounts are relative to the centre of mass
  }

  // Hands changed Rigidbody fields to Bullet.
  void ApplyFields(BodyRecord& b) {
    const Rigidbody& body = *b.body;
    btRigidBody& r = *b.rigid;
    if (body.isKinematic != b.kinematic) {
      b.kinematic = body.isKinematic;
      int flags = r.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
      if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
      r.setCollisionFlags(flags);
      if (b.kinematic) {
        r.setActivationState(DISABLE_DEACTIVATION);
        r.setLinearVelocity(btVector3(0, 0, 0));
        r.setAngularVelocity(btVector3(0, 0, 0));
      } else {
        // The kinematic state DISABLE_DEACTIVATION can only be left by force: the plain
        // setActivationState ignores the call while it is in place.
        r.forceActivationState(ACTIVE_TAG);
      }
      b.mass = -1.0f; // a kinematic body has infinite mass for Bullet
    }
    if (body.mass != b.mass) {
      b.mass = body.mass;
      const float mass = b.kinematic ? 0.0f : std::max(body.mass, 1e-4f);
      btVector3 inertia(0, 0, 0);
      if (mass > 0) {
        if (b.children.empty())
          inertia.setValue(0.004f * mass, 0.004f * mass, 0.004f * mass);
        else
          b.compound->calculateLocalInertia(mass, inertia);
      }
      r.setMassProps(mass, inertia);
      r.updateInertiaTensor();
      // Bullet stores gravity as a force, acceleration times mass, so it must be given again after
      // a mass change: going from mass 1 to 2 at 9.81 doubles the force to 19.62. NaN equals
      // nothing, so the comparison below is sure to differ.
      b.gravity = glm::vec3(NAN);
    }
    if (body.drag != b.drag || body.angularDrag != b.angularDrag) {
      b.drag = body.drag;
      b.angularDrag = body.angularDrag;
      // Bullet's damping is the fraction of speed lost per second, 0..1.
      auto fraction = [](float perSecond) { return 1.0f - std::exp(-std::max(0.0f, perSecond)); };
      // Bullet multiplies the velocity by (1 - damping) to the power of the step time, so this
      // conversion gives exponential decay: a drag of 1 becomes about 0.63 and leaves some 37% of
      // the speed after one second. Negative drag counts as zero.
      r.setDamping(fraction(body.drag), fraction(body.angularDrag));
    }
    // Zero acceleration alone would not be enough for a body without gravity: the flag set below
    // stops Bullet from putting the world's gravity back when the body is added or the world's
    // value changes.
    const glm::vec3 gravity = body.useGravity ? ToGlm(m_world.getGravity()) : glm::vec3(0.0f);
    if (gravity != b.gravity || body.useGravity != b.useGravity) {
      b.gravity = gravity;
      b.useGravity = body.useGravity;
      int flags = r.getFlags();
      if (body.useGravity)
        flags &= ~BT_DISABLE_WORLD_GRAVITY;
      else
        flags |= BT_DISABLE_WORLD_GRAVITY;
      r.setFlags(flags);
      r.setGravity(ToBt(gravity));
    }
    if (body.constraints != b.constraints) {
      b.constraints = body.constraints;
      auto axis = [&](RigidbodyConstraints bit) { return HasAny(body.constraints, bit) ? 0.0f : 1.0f; };
      // A factor of 0 stops the solver from changing the velocity along that world axis, and 1
      // leaves it free.
      r.setLinearFactor(btVector3(axis(RigidbodyConstraints::FreezePositionX),
                                  axis(RigidbodyConstraints::FreezePositionY),
                                  axis(RigidbodyConstraints::FreezePositionZ)));
      r.setAngularFactor(btVector3(axis(RigidbodyConstraints::FreezeRotationX),
                                   axis(RigidbodyConstraints::FreezeRotationY),
                                   axis(RigidbodyConstraints::FreezeRotationZ)));
      // The place where the freeze begins. AfterStep returns frozen axes to it, so every
      // deliberate move of a body has to update it too.
      b.frozenAt = r.getWorldTransform().getOrigin();
      ZeroFrozen(b);
    }
    if (body.sleepThreshold != b.sleepThreshold) {
      b.sleepThreshold = body.sleepThreshold;
      const float t = std::max(0.0f, body.sleepThreshold);
      r.setSleepingThresholds(t, t);
    }
    // PairFilter reads this to refuse pairs of solids in which neither side can be pushed.
    b.tag.dynamic = !b.kinematic;
  }

  // Multiplies axis by axis: a velocity of (3, 4, 5) with y frozen becomes (3, 0, 5). Speed the
  // body had before the freeze would otherwise carry on, as the factors only limit later changes.
  void ZeroFrozen(BodyRecord& b) {
    btRigidBody& r = *b.rigid;
    r.setLinearVelocity(r.getLinearVelocity() * r.getLinearFactor());
    r.setAngularVelocity(r.getAngularVelocity() * r.getAngularFactor());
  }

  // Reads the pose back through the same getters MovedByCode uses, so that its exact comparison
  // finds a difference only when the Transform has really changed.
  void RememberWritten(BodyRecord& b) {
    const Transform& t = b.body->GetTransform();
    b.writtenPosition = t.Position();
    b.writtenRotation = t.Rotation();
    b.wrote = true;
  }

  bool MovedByCode(const BodyRecord& b) const {
    const Transform& t = b.body->GetTransform();
    return !b.wrote || t.Position() != b.writtenPosition || t.Rotation() != b.writtenRotation;
  }

  // --- Sync: components to Bullet -----------------------------------------------------------

  // Queries bring Bullet up to date once per frame, and again after a component joined or left;
  // the fixed step always does.
  void SyncForQuery() {
    if (m_synced) return;
    Sync();
  }

  // The passes depend on each other: rebuilding colliders marks bodies dirty, dirty bodies are
  // rebuilt before their poses are synced, and rigs need the finished rigid bodies. A new record
  // starts dirty, so after the second pass each body has its rigid object and later code uses it
  // unchecked.
  void Sync() {
    m_synced = true;
    for (auto& c : m_colliders) {
      if (!ColliderChanged(*c)) continue;
      DetachCollider(*c);
      BuildCollider(*c);
    }
    for (auto& b : m_bodies) {
      const int layer = b->body->GetGameObject().Layer();
      if (layer != b->tag.layer) {
        b->tag.layer = layer; // Bullet admits pairs once: re-adding makes it ask again
        b->dirty = true;
      }
      // Compares the scaled value, so changing either the field or the object's scale shifts the
      // centre of mass and calls for a rebuild.
      if (b->body->centerOfMass * AbsScale(b->body->GetTransform()) != b->comLocal) b->dirty = true;
      if (b->dirty) RebuildBody(*b);
    }
    for (auto& b : m_bodies) SyncBody(*b);
    for (auto& c : m_colliders) SyncStandalone(*c);
    SyncVehicles();
  }

  void SyncBody(BodyRecord& b) {
    ApplyFields(b);
    btRigidBody& r = *b.rigid;
    // A requested target wins over any change to the Transform and is used once. The Transform is
    // not touched here; AfterStep writes it after the simulation.
    if (b.hasKinematicTarget) {
      b.hasKinematicTarget = false;
      if (b.kinematic) {
        // Only the world transform is set. Bullet works out a kinematic body's velocity from the
        // gap to its interpolation transform, so setting both would make it push others as if it
        // stood still.
        r.setWorldTransform(b.kinematicTarget);
        b.kinematicMoved = true;
      } else {
        Teleport(b, b.kinematicTarget);
      }
      return;
    }
    if (!MovedByCode(b)) {
      // Interpolation may have drawn the body elsewhere; the simulation goes on from its own pose.
      return;
    }
    const btTransform pose = BodyPose(b);
    if (b.kinematic) {
      r.setWorldTransform(pose);
      b.frozenAt = pose.getOrigin();
    } else if (b.body->interpolation == RigidbodyInterpolation::Interpolate && b.wrote) {
      // Drawn between steps, the body is shown a little behind its simulated pose; taking the
      // drawn pose as the new one would lose that lead and make a character that code turns
      // every frame stutter. The code's change is applied to the simulated pose instead.
      const btTransform drawn = bullet::Pose(b.writtenPosition + b.writtenRotation * b.comLocal, b.writtenRotation);
      // With the body drawn at x = 4.9, simulated at 5.0 and set to 5.9 by code, the change is +1
      // and the simulated pose becomes 6.0.
      MoveBy(b, pose * drawn.inverse());
    } else {
      Teleport(b, pose);
    }
    RememberWritten(b);
  }

  // Applies the change to both ends of the interpolation, so the body keeps its distance between
  // drawn and simulated pose. Velocity is left as it was.
  void MoveBy(BodyRecord& b, const btTransform& change) {
    btRigidBody& r = *b.rigid;
    b.current = change * r.getWorldTransform();
    b.previous = change * b.previous;
    r.setWorldTransform(b.current);
    r.setInterpolationWorldTransform(b.current);
    b.frozenAt = b.current.getOrigin();
    r.activate(true);
    // Refreshes the bounding box at once, so that a query before the next step finds the body in
    // its new place. There is no handle while the body is out of the world.
    if (r.getBroadphaseHandle()) m_world.updateSingleAabb(&r);
  }

  // Unlike MoveBy, this makes both interpolation ends equal, so the body appears at the new pose
  // without being drawn on the way there. It keeps its velocity.
  void Teleport(BodyRecord& b, const btTransform& pose) {
    btRigidBody& r = *b.rigid;
    r.setWorldTransform(pose);
    r.setInterpolationWorldTransform(pose);
    b.previous = b.current = pose;
    b.frozenAt = pose.getOrigin();
    r.activate(true);
    if (r.getBroadphaseHandle()) m_world.updateSingleAabb(&r);
  }

  // Solid colliders on a body have no object and are skipped, since their body carries them.
  // Statics are placed again only when their matrix differs, which spares the bounding-box update
  // for the many that stay still.
  void SyncStandalone(ColliderRecord& c) {
    if (!c.object) return;
    if (c.owner) {
      PlaceFollower(c);
      return;
    }
    const glm::mat4& m = c.collider->GetTransform().LocalToWorld();
    if (m == c.placedFrom) return;
    c.placedFrom = m;
    c.object->setWorldTransform(ColliderPose(c));
    m_world.updateSingleAabb(c.object.get());
  }

  // A trigger on a body follows it wherever the body's Transform now is.
  void PlaceFollower(ColliderRecord& c) {
    c.object->setWorldTransform(ColliderPose(c));
    m_world.updateSingleAabb(c.object.get());
  }

  static BodyRecord* WheelOwner(const WheelCollider& w) {
    for (const GameObject* o = &w.GetGameObject(); o; o = o->Parent())
      if (const Rigidbody* body = o->GetComponent<Rigidbody>(); body && body->m_record) return body->m_record;
    return nullptr;
  }

  // A wheel joins the vehicle of the nearest body above it; a rig left without wheels goes away.
  void SyncVehicles() {
    // When a wheel changes hands both rigs are marked, the one it leaves and the one it joins, so
    // that neither keeps an outdated set. RigFor makes a rig the first time a body needs one.
    for (WheelCollider* w : m_wheels) {
      BodyRecord* owner = WheelOwner(*w);
      VehicleRig* wanted = owner && owner->rigid ? &RigFor(*owner) : nullptr;
      if (w->m_rig == wanted) continue;
      if (w->m_rig) w->m_rig->MarkForRebuild();
      if (wanted) wanted->MarkForRebuild();
    }
    for (auto& rig : m_vehicles) {
      if (!rig->NeedsRebuild()) continue;
      m_wheelScratch.clear();
      for (WheelCollider* w : m_wheels)
        if (WheelOwner(*w) == rig->Body()) m_wheelScratch.push_back(w);
      rig->Rebuild(m_wheelScratch);
    }
    // Runs after the rebuilds because only then is the wheel count up to date. The body's pointer
    // is cleared first, or RigFor would later return a freed rig.
    std::erase_if(m_vehicles, [](const std::unique_ptr<VehicleRig>& rig) {
      if (rig->WheelCount() > 0) return false;
      rig->Body()->vehicle = nullptr;
      rig->Detach();
      return true;
    });
  }

  VehicleRig& RigFor(BodyRecord& b) {
    if (!b.vehicle) {
      m_vehicles.push_back(std::make_unique<VehicleRig>(m_world, b, m_owner.m_layers));
      b.vehicle = m_vehicles.back().get();
    }
    return *b.vehicle;
  }

  // --- Step ---------------------------------------------------------------------------------

  void Step(float dt) {
    Sync();
    for (auto& rig : m_vehicles) rig->BeforeStep(dt);
    for (auto& b : m_bodies) {
      // Taken after Sync, so moves made by code are already included, and before the simulation,
      // because contacts change the velocity and collisions need the speed before impact.
      b->previous = b->rigid->getWorldTransform();
      b->velocityBeforeStep = b->rigid->getLinearVelocity();
    }
    // With no substeps allowed, Bullet advances by exactly dt once instead of keeping a time
    // remainder of its own; the caller already supplies fixed steps.
    m_world.stepSimulation(dt, 0, dt);
    for (auto& b : m_bodies) AfterStep(*b);
    for (auto& rig : m_vehicles) rig->AfterStep(dt);
    // Followers are placed from their Transforms, so this has to wait until AfterStep has written
    // the bodies' new poses.
    for (auto& c : m_colliders)
      if (c->object && c->owner) PlaceFollower(*c);
    m_contacts.Update(m_dispatcher);
  }

  void AfterStep(BodyRecord& b) {
    btRigidBody& r = *b.rigid;
    if (!b.kinematic && b.constraints != RigidbodyConstraints::None) {
      // The solver can still nudge a frozen axis by a hair; hold it exactly.
      btTransform pose = r.getWorldTransform();
      btVector3 origin = pose.getOrigin();
      const btVector3 f = r.getLinearFactor();
      for (int i = 0; i < 3; ++i)
        if (f[i] == 0) origin[i] = b.frozenAt[i];
      pose.setOrigin(origin);
      r.setWorldTransform(pose);
      ZeroFrozen(b);
    }
    b.current = r.getWorldTransform();
    // A kinematic body is steered by its Transform, so the Transform is written only when a target
    // moved the body instead.
    if (b.kinematic && !b.kinematicMoved) return;
    b.kinematicMoved = false;
    WritePose(b, b.current);
  }

  // The reverse of BodyPose: with comLocal (0, -0.5, 0) and no rotation, a body origin at y = 0.5
  // gives a Transform at y = 1. Remembering the result keeps this write from being read as a move
  // by code.
  void WritePose(BodyRecord& b, const btTransform& pose) {
    Transform& t = b.body->GetTransform();
    const glm::quat rotation = glm::normalize(ToGlm(pose.getRotation()));
    const glm::vec3 position = ToGlm(pose.getOrigin()) - rotation * b.comLocal;
    t.SetPositionAndRotation(position, rotation);
    RememberWritten(b);
  }

  // Blends the last two simulated poses: alpha 0 gives the previous one and 1 the current one.
  // Only Transforms are written, unless code moved a body, so drawing does not disturb the
  // simulation.
  void Interpolate(float alpha) {
    for (auto& b : m_bodies) {
      if (b->kinematic || b->body->interpolation != RigidbodyInterpolation::Interpolate) continue;
      if (MovedByCode(*b)) {
        if (!b->wrote) continue;
        // Code moved it this frame: the change goes to the simulated pose, drawn from there on.
        const btTransform drawn =
            bullet::Pose(b->writtenPosition + b->writtenRotation * b->comLocal, b->writtenRotation);
        MoveBy(*b, BodyPose(*b) * drawn.inverse());
      }
      btTransform pose;
      pose.setOrigin(b->previous.getOrigin().lerp(b->current.getOrigin(), alpha));
      pose.setRotation(b->previous.getRotation().slerp(b->current.getRotation(), alpha));
      WritePose(*b, pose);
    }
  }

  // --- Records --------------------------------------------------------------------------------

  void Add(Collider& c) {
    auto r = std::make_unique<ColliderRecord>();
    r->collider = &c;
    r->alive = Ref<Collider>(&c);
    r->order = m_nextOrder++;
    c.m_record = r.get();
    m_colliders.push_back(std::move(r));
    m_synced = false;
  }

  void Remove(Collider& c) {
    ColliderRecord* r = c.m_record;
    if (!r) return;
    c.m_record = nullptr;
    // The contact tracker has to let go of the record before it is freed below.
    m_contacts.Forget(*r);
    DetachCollider(*r);
    std::erase_if(m_colliders, [r](const std::unique_ptr<ColliderRecord>& p) { return p.get() == r; });
    m_synced = false;
  }

  // The tag's dynamic flag is left false until ApplyFields knows whether the body is kinematic.
  // Raising m_bodyChanges makes colliders look again for their owner, which may now be this body.
  void Add(Rigidbody& body) {
    auto r = std::make_unique<BodyRecord>();
    r->body = &body;
    r->alive = Ref<Rigidbody>(&body);
    r->order = m_nextOrder++;
    r->tag.body = r.get();
    r->tag.moving = true;
    r->tag.layer = body.GetGameObject().Layer();
    body.m_record = r.get();
    m_bodies.push_back(std::move(r));
    ++m_bodyChanges;
    m_synced = false;
  }

  void Remove(Rigidbody& body) {
    BodyRecord* b = body.m_record;
    if (!b) return;
    // A body removed before its first Sync has no rigid object, and its pending velocities then
    // stay as they are.
    if (b->rigid) {
      body.m_pendingVelocity = ToGlm(b->rigid->getLinearVelocity());
      body.m_pendingAngularVelocity = ToGlm(b->rigid->getAngularVelocity());
    }
    body.m_record = nullptr;
    ++m_bodyChanges;
    // The rig refers to this record, so it is detached and destroyed while the body still exists.
    if (b->vehicle) {
      b->vehicle->Detach();
      std::erase_if(m_vehicles, [b](const std::unique_ptr<VehicleRig>& v) { return v.get() == b->vehicle; });
      b->vehicle = nullptr;
    }
    // Its colliders become static on the next sync; until then nothing may point at the body.
    for (auto& c : m_colliders)
      if (c->owner == b) {
        m_contacts.Forget(*c);
        DetachCollider(*c);
      }
    RemoveBodyFromWorld(*b);
    std::erase_if(m_bodies, [b](const std::unique_ptr<BodyRecord>& p) { return p.get() == b; });
    m_synced = false;
  }

  // --- Queries ----------------------------------------------------------------------------------

  static bool Accepts(const ColliderRecord* c, LayerMask mask, QueryTriggerInteraction triggers) {
    if (!c || !c->alive) return false;
    if (c->trigger && triggers == QueryTriggerInteraction::Ignore) return false;
    return mask.Contains(c->layer);
  }

  // The broadphase's first look at a proxy: ours, and on a layer the query wants. A compound's
  // children are tested one by one as they are hit.
  static bool Wanted(const btBroadphaseProxy* proxy, LayerMask mask, QueryTriggerInteraction triggers) {
    const ObjectTag* tag = TagOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (!tag) return false;
    // A body's object is let through whatever its layer, because one of its children may still
    // match; Accepts then decides for the child that was hit.
    return !tag->collider || Accepts(tag->collider, mask, triggers);
  }

  static void Fill(RaycastHit& hit, const ColliderRecord& c, const glm::vec3& point, const glm::vec3& normal,
                   float distance) {
    hit.point = point;
    // A zero normal is passed on as it is, since normalising it would divide by zero.
    hit.normal = glm::length(normal) > 0 ? glm::normalize(normal) : normal;
    hit.distance = distance;
    hit.collider = c.collider;
    hit.rigidbody = c.owner ? c.owner->body : nullptr;
    hit.gameObject = &c.collider->GetGameObject();
  }

  struct RayCollector final : btCollisionWorld::RayResultCallback {
    RayCollector(LayerMask m, QueryTriggerInteraction t, bool all, std::vector<RaycastHit>* out, const glm::vec3& o,
                 const glm::vec3& d, float len, const btCollisionObject* skip)
        : mask(m), triggers(t), collectAll(all), hits(out), origin(o), direction(d), length(len), ignore(skip) {}
    // Also skips the one object the caller asked to ignore.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return proxy->m_clientObject != ignore && Wanted(proxy, mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
      // For a compound this is the child index. For a static mesh it is a triangle number, which
      // does no harm because HitCollider answers from the standalone tag before looking at the
      // index.
      const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      ColliderRecord* c = HitCollider(r.m_collisionObject, child);
      // Returning the fraction unchanged tells Bullet to go on as though nothing had been hit, so
      // an unwanted collider does not hide what lies behind it.
      if (!Accepts(c, mask, triggers)) return m_closestHitFraction;
      const btVector3 normal = normalInWorldSpace
                                   ? r.m_hitNormalLocal
                                   : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      // The fraction runs from 0 at the origin to 1 at the end: 0.25 on a ray of length 40 is a
      // distance of 10.
      const float distance = r.m_hitFraction * length;
      RaycastHit hit;
      Fill(hit, *c, origin + direction * distance, ToGlm(normal), distance);
      if (collectAll) {
        // One entry per collider: a ray may report a compound's child more than once.
        auto same =
            std::find_if(hits->begin(), hits->end(), [&](const RaycastHit& h) { return h.collider == hit.collider; });
        if (same == hits->end())
          hits->push_back(hit);
        else if (hit.distance < same->distance)
          *same = hit;
        m_collisionObject = r.m_collisionObject;
        return m_closestHitFraction; // keep going to the end of the ray
      }
      // Shortens the ray to this hit, so later reports can only be nearer and the last one kept is
      // the closest.
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
      best = hit;
      return r.m_hitFraction;
    }
    LayerMask mask;
    QueryTriggerInteraction triggers;
    bool collectAll;
    std::vector<RaycastHit>* hits;
    glm::vec3 origin, direction;
    float length;
    const btCollisionObject* ignore;
    RaycastHit best;
  };

  struct SweepCollector final : btCollisionWorld::ConvexResultCallback {
    SweepCollector(LayerMask m, QueryTriggerInteraction t, float len) : mask(m), triggers(t), length(len) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return Wanted(proxy, mask, triggers); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
      const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      ColliderRecord* c = HitCollider(r.m_hitCollisionObject, child);
      if (!Accepts(c, mask, triggers)) return m_closestHitFraction;
      const btVector3 normal = normalInWorldSpace
                                   ? r.m_hitNormalLocal
                                   : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      m_closestHitFraction = r.m_hitFraction;
      // Despite its name, Bullet gives the hit point of a sweep in world space, so it is used
      // directly. The distance is how far the swept shape travelled, not the distance to the
      // point: a sphere of radius 0.5 sent straight at a wall 3 away reports 2.5.
      Fill(best, *c, ToGlm(r.m_hitPointLocal), ToGlm(normal), r.m_hitFraction * length);
      found = true;
      return r.m_hitFraction;
    }
    LayerMask mask;
    QueryTriggerInteraction triggers;
    float length;
    bool found = false;
    RaycastHit best;
  };

  struct OverlapCollector final : btCollisionWorld::ContactResultCallback {
    OverlapCollector(LayerMask m, QueryTriggerInteraction t, std::vector<Collider*>& o, const btCollisionObject* q)
        : mask(m), triggers(t), out(o), query(q) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return Wanted(proxy, mask, triggers); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
      // Bullet may pass the probe as either of the two objects, so the other side and its child
      // index have to be picked out first.
      const bool firstIsQuery = w0->getCollisionObject() == query;
      const btCollisionObjectWrapper* other = firstIsQuery ? w1 : w0;
      const int index = firstIsQuery ? index1 : index0;
      // A positive distance means the shapes are close but do not touch.
      if (cp.getDistance() > 0) return 0;
      ColliderRecord* c = HitCollider(other->getCollisionObject(), index);
      if (!Accepts(c, mask, triggers)) return 0;
      // Two shapes can yield several contact points, so a collider already listed is not added
      // again.
      if (std::find(out.begin(), out.end(), c->collider) == out.end()) out.push_back(c->collider);
      return 0;
    }
    LayerMask mask;
    QueryTriggerInteraction triggers;
    std::vector<Collider*>& out;
    const btCollisionObject* query;
  };

  // The direction need not have unit length, but one shorter than about a millionth is refused
  // because it cannot be normalised reliably. An infinite maxDistance passes and is cut down by
  // Reach.
  static bool CheckRay(const char* what, const glm::vec3& origin, const glm::vec3& direction, float maxDistance) {
    if (!Finite(origin)) {
      Log::Error("Physics.{}: the origin ({}, {}, {}) is not a finite point; nothing cast", what, origin.x, origin.y,
                 origin.z);
      return false;
    }
    if (!Finite(direction) || glm::dot(direction, direction) < 1e-12f) {
      Log::Error("Physics.{}: the direction ({}, {}, {}) is zero or not finite; nothing cast", what, direction.x,
                 direction.y, direction.z);
      return false;
    }
    if (std::isnan(maxDistance) || maxDistance < 0) {
      Log::Error("Physics.{}: the length {} is negative or not a number; nothing cast", what, maxDistance);
      return false;
    }
    return true;
  }

  // Keeps the end point finite: origin plus direction times infinity would give infinite or NaN
  // coordinates.
  static float Reach(float maxDistance) { return std::min(maxDistance, kUnlimitedRange); }

  bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance, LayerMask mask,
               QueryTriggerInteraction triggers, const btCollisionObject* ignore = nullptr) {
    if (!CheckRay("Raycast", origin, direction, maxDistance)) return false;
    SyncForQuery();
    const glm::vec3 d = glm::normalize(direction);
    const float length = Reach(maxDistance);
    RayCollector collector(mask, triggers, false, nullptr, origin, d, length, ignore);
    m_world.rayTest(ToBt(origin), ToBt(origin + d * length), collector);
    // On a miss or bad input `hit` is left as the caller had it.
    if (!collector.hasHit()) return false;
    hit = collector.best;
    return true;
  }

  int RaycastAll(const Ray& ray, std::vector<RaycastHit>& hits, float maxDistance, LayerMask mask,
                 QueryTriggerInteraction triggers) {
    // Cleared before the checks, so bad input yields an empty list and not the results of an
    // earlier call.
    hits.clear();
    if (!CheckRay("RaycastAll", ray.origin, ray.direction, maxDistance)) return 0;
    SyncForQuery();
    const glm::vec3 d = glm::normalize(ray.direction);
    const float length = Reach(maxDistance);
    RayCollector collector(mask, triggers, true, &hits, ray.origin, d, length, nullptr);
    m_world.rayTest(ToBt(ray.origin), ToBt(ray.origin + d * length), collector);
    // Bullet reports hits in the order its tree is walked, not by distance.
    std::sort(hits.begin(), hits.end(),
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return static_cast<int>(hits.size());
  }

  bool SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance, LayerMask mask,
                  QueryTriggerInteraction triggers) {
    if (!CheckRay("SphereCast", ray.origin, ray.direction, maxDistance)) return false;
    if (!std::isfinite(radius) || radius <= 0) {
      Log::Error("Physics.SphereCast: the radius {} is not a positive number; nothing cast", radius);
      return false;
    }
    SyncForQuery();
    const glm::vec3 d = glm::normalize(ray.direction);
    const float length = Reach(maxDistance);
    btSphereShape sphere(radius);
    // The sweep is tested with the sphere's centre moving from the origin to the far end; the
    // rotation stays at identity as it makes no difference to a sphere.
    SweepCollector collector(mask, triggers, length);
    btTransform from = bullet::Pose(ray.origin, glm::quat(1, 0, 0, 0));
    btTransform to = bullet::Pose(ray.origin + d * length, glm::quat(1, 0, 0, 0));
    m_world.convexSweepTest(&sphere, from, to, collector);
    if (!collector.found) return false;
    hit = collector.best;
    return true;
  }

  int OverlapSphere(const glm::vec3& centre, float radius, std::vector<Collider*>& out, LayerMask mask,
                    QueryTriggerInteraction triggers) {
    out.clear();
    if (!Finite(centre)) {
      Log::Error("Physics.OverlapSphere: the centre ({}, {}, {}) is not a finite point; nothing tested", centre.x,
                 centre.y, centre.z);
      return 0;
    }
    if (!std::isfinite(radius) || radius < 0) {
      Log::Error("Physics.OverlapSphere: the radius {} is negative or not finite; nothing tested", radius);
      return 0;
    }
    SyncForQuery();
    // A radius of zero is allowed and acts as a test for a point, with a tiny sphere in place of
    // an empty shape.
    btSphereShape sphere(std::max(radius, 1e-4f));
    // The probe is never added to the world, so it needs no tag and nothing has to be removed
    // afterwards.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(bullet::Pose(centre, glm::quat(1, 0, 0, 0)));
    OverlapCollector collector(mask, triggers, out, &probe);
    m_world.contactTest(&probe, collector);
    return static_cast<int>(out.size());
  }
};

// ---------------------------------------------------------------------------------------------

PhysicsSystem::PhysicsSystem() : m_impl(std::make_unique<Impl>(*this)) {}

// Defined here because deleting the unique_ptr needs the complete Impl type.
PhysicsSystem::~PhysicsSystem() = default;

// Returns nullptr for a component that is in no world.
PhysicsSystem* PhysicsSystem::Of(const Component& component) {
  World* world = component.GetWorld();
  return world ? world->TryGet<PhysicsSystem>() : nullptr;
}

glm::vec3 PhysicsSystem::Gravity() const { return ToGlm(m_impl->m_world.getGravity()); }
// Bullet passes the new value on to active bodies; the others receive it when ApplyFields next
// compares it with what they were last given.
void PhysicsSystem::SetGravity(const glm::vec3& gravity) {
  if (!Finite(gravity)) {
    Log::Error("PhysicsSystem.SetGravity: ({}, {}, {}) is not finite; gravity unchanged", gravity.x, gravity.y,
               gravity.z);
    return;
  }
  m_impl->m_world.setGravity(ToBt(gravity));
}

// Costs a full rebuild of each collider and body at the next Sync, so it suits setup better than a
// call every frame.
void PhysicsSystem::SetLayers(const CollisionMatrix& layers) {
  m_layers = layers;
  m_impl->m_synced = false;
  // Pairs Bullet already holds were admitted under the old matrix: make it ask again.
  for (auto& c : m_impl->m_colliders) c->built = false;
  for (auto& b : m_impl->m_bodies) b->dirty = true;
}

bool PhysicsSystem::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                            LayerMask mask, QueryTriggerInteraction triggers) {
  return m_impl->Raycast(origin, direction, hit, maxDistance, mask, triggers);
}
bool PhysicsSystem::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask mask,
                            QueryTriggerInteraction triggers) {
  return m_impl->Raycast(ray.origin, ray.direction, hit, maxDistance, mask, triggers);
}
int PhysicsSystem::RaycastAll(const Ray& ray, std::vector<RaycastHit>& hits, float maxDistance, LayerMask mask,
                              QueryTriggerInteraction triggers) {
  return m_impl->RaycastAll(ray, hits, maxDistance, mask, triggers);
}
bool PhysicsSystem::SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance, LayerMask mask,
                               QueryTriggerInteraction triggers) {
  return m_impl->SphereCast(ray, radius, hit, maxDistance, mask, triggers);
}
int PhysicsSystem::OverlapSphere(const glm::vec3& centre, float radius, std::vector<Collider*>& out, LayerMask mask,
                                 QueryTriggerInteraction triggers) {
  return m_impl->OverlapSphere(centre, radius, out, mask, triggers);
}

void PhysicsSystem::OnInput(World&) { m_impl->m_synced = false; } // code may move things this frame

void PhysicsSystem::OnFixedStep(World&, float fixedDelta) { m_impl->Step(fixedDelta); }

// Alpha is the share of a fixed step that has built up but not yet been simulated: a quarter of a
// step gives 0.25. The clamp keeps a larger remainder from drawing bodies ahead of their simulated
// pose.
void PhysicsSystem::OnAnimate(World& world) {
  const float alpha = static_cast<float>(world.GetClock().fixedAccumulator / Time::kFixedDeltaTime);
  m_impl->Interpolate(std::clamp(alpha, 0.0f, 1.0f));
}

void PhysicsSystem::Add(Collider& collider) { m_impl->Add(collider); }
void PhysicsSystem::Remove(Collider& collider) { m_impl->Remove(collider); }
void PhysicsSystem::Add(Rigidbody& body) { m_impl->Add(body); }
void PhysicsSystem::Remove(Rigidbody& body) { m_impl->Remove(body); }
// The wheel is assigned to a rig by SyncVehicles at the next Sync.
void PhysicsSystem::Add(WheelCollider& wheel) { m_impl->m_wheels.push_back(&wheel); }
void PhysicsSystem::Remove(WheelCollider& wheel) {
  // The mark makes the next Sync rebuild the rig without this wheel, or drop it if none are left.
  // Every rig is then told to forget the wheel, so that no pointer to it remains after the
  // component is gone.
  if (wheel.m_rig) wheel.m_rig->MarkForRebuild();
  std::erase(m_impl->m_wheels, &wheel);
  for (auto& rig : m_impl->m_vehicles) rig->Forget(wheel);
}
// Syncs even when m_synced is set, for callers that changed something since the last query.
void PhysicsSystem::Sync() { m_impl->Sync(); }

// Counts records, including colliders that gave no shape or are still waiting for their first
// Sync.
int PhysicsSystem::ColliderCount() const { return static_cast<int>(m_impl->m_colliders.size()); }
int PhysicsSystem::BodyCount() const { return static_cast<int>(m_impl->m_bodies.size()); }

} // namespace tq
