#pragma once
// Drives a car built from a Rigidbody chassis and four WheelColliders: steering on the front
// pair, motor torque by drive type, foot brake and handbrake, a top-speed cap, simulated gears
// and revs, downforce and traction control. Feed it with Move() once per fixed step (a driving
// input component does); between calls the wheels keep their last inputs.
//
// Wheels are listed front left, front right, rear left, rear right; WheelMeshes, in the same
// order, are the drawn wheels, placed every frame where their colliders are (suspension, steer
// and spin).

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/physics/WheelCollider.h"

#include <glm/vec3.hpp>
#include <vector>

namespace tq {

class Rigidbody;

enum class CarDriveType { FrontWheelDrive, RearWheelDrive, FourWheelDrive };

class CarController final : public Behaviour {
public:
  static constexpr int kWheelCount = 4;

  /// Front left, front right, rear left, rear right.
  std::vector<Ref<WheelCollider>> WheelColliders;
  /// The drawn wheels, in the same order (may be shorter or hold empties).
  std::vector<Ref<Transform>> WheelMeshes;
  /// Which wheels the motor drives.
  CarDriveType DriveType = CarDriveType::RearWheelDrive;
  /// Chassis centre of mass in its local axes (low keeps the car on its wheels), metres.
  glm::vec3 CentreOfMassOffset{0.0f, -0.2f, 0.0f};
  /// Degrees at full steering.
  float MaximumSteerAngle = 30.0f;
  /// Newton-metres at full accelerator, shared by the driven wheels.
  float FullTorqueOverAllWheels = 2400.0f;
  /// Newton-metres per wheel when reversing.
  float ReverseTorque = 500.0f;
  /// Newton-metres on each rear wheel at full handbrake.
  float MaxHandbrakeTorque = 1e6f;
  /// Newtons per metre per second of speed, pressing the car onto the road.
  float Downforce = 100.0f;
  /// Kilometres per hour.
  float Topspeed = 120.0f;
  /// Forward gears the revs are simulated for.
  int NoOfGears = 5;
  /// Rev drop on each gear change, 0..1.
  float RevRangeBoundary = 1.0f;
  /// Forward slip (0..1) above which traction control cuts torque.
  float SlipLimit = 0.3f;
  /// Newton-metres per wheel at full foot brake.
  float BrakeTorque = 20000.0f;
  /// 0 = off .. 1 = full traction control.
  float TractionControl = 1.0f;

  /// Drives for one fixed step. steering -1 (left) .. 1 (right); the positive part of `accel`
  /// drives forward; the negative part of `footbrake` brakes and, once slow, reverses;
  /// `handbrake` 0..1 locks the rear wheels.
  void Move(float steering, float accel, float footbrake, float handbrake);

  /// Kilometres per hour along the car's heading (negative reversing).
  float CurrentSpeed() const { return m_speed; }
  /// Degrees of the front wheels.
  float CurrentSteerAngle() const { return m_steerAngle; }
  /// 1-based forward gear.
  int CurrentGear() const { return m_gear + 1; }
  /// Engine revs 0 (idle) .. 1 (red line).
  float Revs() const { return m_revs; }
  float AccelInput() const { return m_accel; }
  float BrakeInput() const { return m_brake; }
  /// The chassis body (found at start).
  Rigidbody* Body() const { return m_body.Get(); }

  void Awake() override;
  void Start() override;
  void Update() override;

private:
  WheelCollider* Wheel(int index) const;
  void ApplyDrive(float accel, float footbrake);
  void CapSpeed();
  void AddDownforce();
  void TractionControlStep();
  void ChangeGears();
  void CalculateRevs();
  void PlaceWheelMeshes();

  Ref<Rigidbody> m_body;
  float m_currentTorque = 0.0f;
  float m_speed = 0.0f;
  float m_steerAngle = 0.0f;
  int m_gear = 0;
  float m_gearFactor = 0.0f;
  float m_revs = 0.0f;
  float m_accel = 0.0f;
  float m_brake = 0.0f;
};

} // namespace tq
