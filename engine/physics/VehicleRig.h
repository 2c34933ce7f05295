#pragma once
// Bullet's raycast vehicle for one chassis body and the wheel colliders under it. Internal to the
// physics module.

#include <memory>
#include <vector>

class btDiscreteDynamicsWorld;
class btRaycastVehicle;

namespace tq {

class CollisionMatrix;
class WheelCollider;
class WheelRaycaster;
struct BodyRecord;

class VehicleRig {
public:
  VehicleRig(btDiscreteDynamicsWorld& world, BodyRecord& body, const CollisionMatrix& layers);
  ~VehicleRig();
  VehicleRig(const VehicleRig&) = delete;
  VehicleRig& operator=(const VehicleRig&) = delete;

  BodyRecord* Body() const { return &m_body; }
  int WheelCount() const { return static_cast<int>(m_wheels.size()); }
  bool NeedsRebuild() const { return m_dirty; }
  void MarkForRebuild() { m_dirty = true; }
  /// Rebuilds the vehicle with these wheels (in this order), placed where their objects are now.
  void Rebuild(const std::vector<WheelCollider*>& wheels);
  /// `wheel` is going away: it is dropped at once and the vehicle rebuilt before the next step.
  void Forget(WheelCollider& wheel);
  /// Takes the vehicle out of Bullet and unlinks its wheels.
  void Detach();

  /// Hands the wheels' settings and inputs to Bullet.
  void BeforeStep(float dt);
  /// Reads the wheels' contacts, spin and pose back.
  void AfterStep(float dt);

private:
  void BrakeFully(float dt);

  btDiscreteDynamicsWorld& m_world;
  BodyRecord& m_body;
  std::unique_ptr<WheelRaycaster> m_raycaster;
  std::unique_ptr<btRaycastVehicle> m_vehicle;
  std::vector<WheelCollider*> m_wheels;
  bool m_dirty = true;
};

} // namespace tq
