/*
 * Drives a four-wheeled car from steering and pedal values. Move does the work of one physics
 * step: it steers, measures the speed, sets wheel torques, caps the velocity, then updates revs,
 * gear, downforce and traction control. The order matters, since later steps read the speed and
 * torques set by earlier ones, and the torque chosen by traction control takes effect in the next
 * Move. Update only places the wheel meshes on the simulated wheels.
 */
#include "engine/physics/CarController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace tq {
namespace {

constexpr float kMsToKmh = 3.6f;
// Newton-metres on every wheel while coasting: tyres and drivetrain losses.
constexpr float kRollingResistance = 40.0f;
// Faster than this (km/h) and still rolling forwards, the foot brake brakes rather than reverses.
constexpr float kReverseBelow = 5.0f;
// Torque traction control adds back or takes away per fixed step, newton-metres.
constexpr float kTractionStep = 10.0f;

float Lerp01(float from, float to, float t) { return from + (to - from) * std::clamp(t, 0.0f, 1.0f); }
float InverseLerp(float from, float to, float value) {
  // Equal ends return 0 instead of dividing by zero.
  return from == to ? 0.0f : std::clamp((value - from) / (to - from), 0.0f, 1.0f);
}
// Bends revs towards the top of each gear's range.
float CurveFactor(float factor) { return 1.0f - (1.0f - factor) * (1.0f - factor); }

} // namespace

void CarController::Awake() {
  m_body = Ref<Rigidbody>(GetGameObject().GetComponent<Rigidbody>());
  if (!m_body) Log::Error("CarController on '{}' needs a Rigidbody on the same object", GetGameObject().Name());
  m_currentTorque = FullTorqueOverAllWheels;
}

void CarController::Start() {
  if (Rigidbody* body = m_body.Get()) body->centerOfMass = CentreOfMassOffset;
  if (WheelColliders.size() != kWheelCount)
    Log::Warning("CarController on '{}' has {} wheel colliders; it expects {} (FL, FR, RL, RR)", GetGameObject().Name(),
                 WheelColliders.size(), kWheelCount);
}

// Gives null for an index beyond the list or an empty reference, so callers must test the result.
// Indexes 0 and 1 are the front wheels, 2 and 3 the rear.
WheelCollider* CarController::Wheel(int index) const {
  return index < static_cast<int>(WheelColliders.size()) ? WheelColliders[static_cast<size_t>(index)].Get() : nullptr;
}

void CarController::Move(float steering, float accel, float footbrake, float handbrake) {
  // std::clamp lets NaN through, and one NaN torque or angle could spread through the whole
  // simulation.
  auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
  steering = std::clamp(finite(steering), -1.0f, 1.0f);
  accel = std::clamp(finite(accel), 0.0f, 1.0f);
  // The foot brake arrives as -1 to 0 and is flipped: -0.7 becomes 0.7, and a positive value
  // becomes 0.
  footbrake = -std::clamp(finite(footbrake), -1.0f, 0.0f);
  handbrake = std::clamp(finite(handbrake), 0.0f, 1.0f);
  m_accel = accel;
  m_brake = footbrake;

  m_steerAngle = steering * MaximumSteerAngle;
  for (int i = 0; i < 2; ++i)
    if (WheelCollider* w = Wheel(i)) w->steerAngle = m_steerAngle;

  // Signed speed along the car's nose, negative when rolling backwards: 10 m/s forwards is 36
  // km/h. ApplyDrive and the gear code depend on it.
  if (Rigidbody* body = m_body.Get()) m_speed = glm::dot(body->Velocity(), GetTransform().Forward()) * kMsToKmh;
  ApplyDrive(accel, footbrake);
  CapSpeed();
  // Has to follow ApplyDrive, which rewrites both torques of every wheel. The larger brake torque
  // wins, so a light handbrake does not weaken the foot brake.
  if (handbrake > 0.0f)
    for (int i = 2; i < 4; ++i)
      if (WheelCollider* w = Wheel(i)) {
        w->motorTorque = 0.0f;
        w->brakeTorque = std::max(w->brakeTorque, handbrake * MaxHandbrakeTorque);
      }
  // Revs are computed with the gear held before this step's possible change.
  CalculateRevs();
  ChangeGears();
  AddDownforce();
  TractionControlStep();
}

void CarController::ApplyDrive(float accel, float footbrake) {
  // Rows are indexed by the value of DriveType (front, rear, all wheels) and columns by wheel, so
  // the enum's order and this table must agree.
  const bool driven[3][4] = {{true, true, false, false}, {false, false, true, true}, {true, true, true, true}};
  const int type = static_cast<int>(DriveType);
  const float share = type == static_cast<int>(CarDriveType::FourWheelDrive) ? 4.0f : 2.0f;
  // The total torque is split over the driven wheels: 2000 Nm at half throttle on two wheels gives
  // 500 Nm each.
  const float thrust = accel * (m_currentTorque / share);
  const Rigidbody* body = m_body.Get();
  const glm::vec3 velocity = body ? body->Velocity() : glm::vec3(0.0f);
  // The speed test comes first, so a standing car never normalises a zero velocity. The 50 degree
  // limit keeps a car that is mostly sliding sideways from counting as rolling forwards.
  const bool rollingForward = m_speed > kReverseBelow && glm::dot(glm::normalize(velocity), GetTransform().Forward()) >
                                                             std::cos(glm::radians(50.0f));
  for (int i = 0; i < kWheelCount; ++i) {
    WheelCollider* w = Wheel(i);
    if (!w) continue;
    w->motorTorque = driven[type][i] ? thrust : 0.0f;
    w->brakeTorque = 0.0f;
    // The foot brake overrides the accelerator when both are pressed.
    if (footbrake > 0.0f) {
      if (rollingForward) {
        w->motorTorque = 0.0f;
        w->brakeTorque = BrakeTorque * footbrake;
      } else {
        // Unlike thrust, the reverse torque is not split: each driven wheel gets all of it.
        w->motorTorque = driven[type][i] ? -ReverseTorque * footbrake : 0.0f;
      }
    } else if (accel <= 0.0f) {
      w->brakeTorque = kRollingResistance;
    }
  }
}

void CarController::CapSpeed() {
  Rigidbody* body = m_body.Get();
  if (!body) return;
  const glm::vec3 v = body->Velocity();
  // Measures the whole velocity, so sideways and vertical motion count towards the cap too.
  const float speed = glm::length(v);
  const float cap = std::max(Topspeed, 0.0f) / kMsToKmh;
  // Scaling the vector keeps its direction. A Topspeed of 180 caps at 50 m/s, so 60 m/s is
  // multiplied by 50/60.
  if (speed > cap && speed > 0.0f) body->SetVelocity(v * (cap / speed));
}

void CarController::AddDownforce() {
  Rigidbody* body = m_body.Get();
  if (!body || Downforce <= 0.0f) return;
  // Pushes along the car's own down axis, in proportion to speed, so a standing car gets none.
  body->AddForce(-GetTransform().Up() * Downforce * glm::length(body->Velocity()));
}

void CarController::TractionControlStep() {
  if (TractionControl <= 0.0f) {
    m_currentTorque = FullTorqueOverAllWheels;
    return;
  }
  const bool front = DriveType != CarDriveType::RearWheelDrive;
  const bool rear = DriveType != CarDriveType::FrontWheelDrive;
  bool slipping = false;
  for (int i = 0; i < kWheelCount; ++i) {
    // Wheels without drive are skipped, as cutting the torque would not change their slip.
    if ((i < 2 && !front) || (i >= 2 && !rear)) continue;
    WheelHit hit;
    if (WheelCollider* w = Wheel(i); w && w->GetGroundHit(hit) && hit.forwardSlip >= SlipLimit) slipping = true;
  }
  const float step = kTractionStep * TractionControl;
  // One slipping wheel lowers the torque for all. With TractionControl 0.5 it moves 5 Nm per call,
  // down to 0 or back up to the full value.
  m_currentTorque = std::clamp(m_currentTorque + (slipping ? -step : step), 0.0f, FullTorqueOverAllWheels);
}

void CarController::ChangeGears() {
  const int gears = std::max(NoOfGears, 1);
  const float f = Topspeed > 0 ? std::abs(m_speed / Topspeed) : 0.0f;
  const float up = (1.0f / gears) * static_cast<float>(m_gear + 1);
  const float down = (1.0f / gears) * static_cast<float>(m_gear);
  // Each gear covers an equal share of the top speed, counted from 0. With 5 gears, gear 2 covers
  // 0.4 to 0.6: below 0.4 it shifts down, above 0.6 up, by one gear per call.
  if (m_gear > 0 && f < down) --m_gear;
  if (f > up && m_gear < gears - 1) ++m_gear;
}

void CarController::CalculateRevs() {
  const int gears = std::max(NoOfGears, 1);
  const float f = Topspeed > 0 ? std::abs(m_speed / Topspeed) : 0.0f;
  const float target = InverseLerp((1.0f / gears) * m_gear, (1.0f / gears) * (m_gear + 1), f);
  // Covers only part of the way to the target on each call, so the revs glide after a gear change
  // instead of jumping.
  m_gearFactor = Lerp01(m_gearFactor, target, Time::kFixedDeltaTime * 5.0f);
  const float gearShare = static_cast<float>(m_gear) / static_cast<float>(gears);
  // Higher gears start at higher revs. Gear 2 of 5 has a share of 0.4, curved to 1 - 0.6 * 0.6 =
  // 0.64, so its low end is 0.64 of RevRangeBoundary.
  const float low = Lerp01(0.0f, RevRangeBoundary, CurveFactor(gearShare));
  const float high = Lerp01(RevRangeBoundary, 1.0f, gearShare);
  m_revs = Lerp01(low, high, m_gearFactor);
}

void CarController::Update() { PlaceWheelMeshes(); }

void CarController::PlaceWheelMeshes() {
  // Meshes and colliders are paired by index; surplus entries in the longer list are ignored.
  const size_t count = std::min(WheelMeshes.size(), WheelColliders.size());
  for (size_t i = 0; i < count; ++i) {
    Transform* mesh = WheelMeshes[i].Get();
    const WheelCollider* wheel = WheelColliders[i].Get();
    if (!mesh || !wheel) continue;
    glm::vec3 position;
    glm::quat rotation;
    wheel->GetWorldPose(position, rotation);
    mesh->SetPositionAndRotation(position, rotation);
  }
}

} // namespace tq
