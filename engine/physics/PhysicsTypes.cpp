/*
 * Fills the type registry with the physics components, their records and their enums, so that each
 * can be found by name and its fields and ops by a string key. RegisterPhysicsTypes is the way in:
 * it asks the registry whether the set is already there, then runs the collider, body and vehicle
 * groups in turn. Most fields are plain member pointers. The body's constraints go through
 * ReadConstraints instead, because their data is a list of names that has to be merged into one
 * value.
 */
#include "engine/physics/PhysicsTypes.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CarController.h"
#include "engine/physics/CarUserControl.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TriggerSwitch.h"
#include "engine/physics/WheelCollider.h"
#include "engine/reflect/TypeRegistry.h"

#include <array>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>

namespace tq {
namespace {

// The exact, case-sensitive spellings that ReadConstraints accepts. Keep the array size equal to
// the number of rows: too small does not compile, while too large leaves rows with an empty name
// that an empty string in the data would match. The error text in ReadConstraints lists these
// names by hand, so a new row needs a change there too.
constexpr std::array<std::pair<std::string_view, RigidbodyConstraints>, 9> kConstraintNames{{
    {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
    {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
    {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
    {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
    {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
    {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
    {"FreezePosition", RigidbodyConstraints::FreezePosition},
    {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
    {"FreezeAll", RigidbodyConstraints::FreezeAll},
}};

// "constraints": a list of axis names such as ["FreezeRotation", "FreezePositionY"].
Result<void> ReadConstraints(void* instance, const nlohmann::json& v, LoadContext&) {
  // A bare string such as "FreezeAll" is refused as well; even one name has to stand in a list.
  if (!v.is_array()) return codec::Expected("a list of constraint names", v);
  // Starts from None and not from the body's present value, so the list replaces the old
  // constraints and an empty list clears them.
  RigidbodyConstraints set = RigidbodyConstraints::None;
  for (size_t i = 0; i < v.size(); ++i) {
    // The pointer is null for an element that is not a string. The lambda below tests it before
    // comparing, so a number or null matches no row and ends in the same error as an unknown name.
    const auto* name = v[i].is_string() ? v[i].get_ptr<const std::string*>() : nullptr;
    auto it = std::find_if(kConstraintNames.begin(), kConstraintNames.end(),
                           [&](const auto& entry) { return name && entry.first == *name; });
    // The index tells which element was bad: ["FreezeRotationX", "freezeAll"] fails at index 1
    // because of the small f.
    if (it == kConstraintNames.end())
      return codec::AtIndex(i, "expected FreezePositionX/Y/Z, FreezeRotationX/Y/Z, FreezePosition, FreezeRotation "
                               "or FreezeAll");
    set = set | it->second;
  }
  // Stored only after the whole list was read, so a bad name leaves the body's constraints as they
  // were. The cast is unchecked: `instance` must point to a Rigidbody, which holds because this
  // reader is attached to that type alone.
  static_cast<Rigidbody*>(instance)->constraints = set;
  return {};
}

void RegisterColliders(TypeRegistry& registry) {
  registry.RegisterRecord<PhysicMaterial>("PhysicMaterial")
      .Field("friction", &PhysicMaterial::friction)
      .Field("bounciness", &PhysicMaterial::bounciness);
  // The shapes below name Collider as their base and list only what they add, so a field shared by
  // all shapes belongs here.
  registry.Register<Collider, Behaviour>("Collider")
      .Field("isTrigger", &Collider::isTrigger)
      .Field("center", &Collider::center)
      .Field("material", &Collider::material);
  registry.Register<BoxCollider, Collider>("BoxCollider").Field("size", &BoxCollider::size);
  registry.Register<SphereCollider, Collider>("SphereCollider").Field("radius", &SphereCollider::radius);
  registry.Register<CapsuleCollider, Collider>("CapsuleCollider")
      .Field("radius", &CapsuleCollider::radius)
      .Field("height", &CapsuleCollider::height)
      .Field("direction", &CapsuleCollider::direction);
  registry.Register<MeshCollider, Collider>("MeshCollider").Field("convex", &MeshCollider::convex);
  // A Behaviour and not a Collider, so it lists none of the shape fields. Its keys begin with
  // capitals, unlike the colliders' keys.
  registry.Register<TriggerSwitch, Behaviour>("TriggerSwitch")
      .Field("Tag", &TriggerSwitch::Tag)
      .Field("OnOccupied", &TriggerSwitch::OnOccupied)
      .Field("OnEmptied", &TriggerSwitch::OnEmptied);
}

void RegisterBodies(TypeRegistry& registry) {
  // The numbers are written by hand, not taken from the enum, so a change to the enumerators'
  // values has to be repeated here.
  registry.RegisterEnum<RigidbodyInterpolation>("RigidbodyInterpolation", {{"None", 0}, {"Interpolate", 1}});
  // The builder is kept in a variable because one more field is added through it after the chain.
  auto body = registry.Register<Rigidbody, Behaviour>("Rigidbody")
                  .Field("mass", &Rigidbody::mass)
                  .Field("drag", &Rigidbody::drag)
                  .Field("angularDrag", &Rigidbody::angularDrag)
                  .Field("useGravity", &Rigidbody::useGravity)
                  .Field("isKinematic", &Rigidbody::isKinematic)
                  .Field("interpolation", &Rigidbody::interpolation)
                  .Field("centerOfMass", &Rigidbody::centerOfMass)
                  .Field("sleepThreshold", &Rigidbody::sleepThreshold)
                  .Op("Sleep", &Rigidbody::Sleep)
                  .Op("WakeUp", &Rigidbody::WakeUp);
  // Added straight to the type's field list, with a reader function in place of a member pointer.
  body.Info().fields.push_back({"constraints", &ReadConstraints});
}

void RegisterVehicles(TypeRegistry& registry) {
  registry.Register<WheelCollider, Behaviour>("WheelCollider")
      .Field("radius", &WheelCollider::radius)
      .Field("suspensionDistance", &WheelCollider::suspensionDistance)
      .Field("suspensionSpring", &WheelCollider::suspensionSpring)
      .Field("suspensionDamper", &WheelCollider::suspensionDamper)
      .Field("forwardFriction", &WheelCollider::forwardFriction)
      .Field("sidewaysFriction", &WheelCollider::sidewaysFriction)
      .Field("motorTorque", &WheelCollider::motorTorque)
      .Field("brakeTorque", &WheelCollider::brakeTorque)
      .Field("steerAngle", &WheelCollider::steerAngle);
  // As with the interpolation enum, names and numbers are paired by hand and must follow the C++
  // enum.
  registry.RegisterEnum<CarDriveType>("CarDriveType",
                                      {{"FrontWheelDrive", 0}, {"RearWheelDrive", 1}, {"FourWheelDrive", 2}});
  registry.Register<CarController, Behaviour>("CarController")
      .Field("WheelColliders", &CarController::WheelColliders)
      .Field("WheelMeshes", &CarController::WheelMeshes)
      .Field("DriveType", &CarController::DriveType)
      .Field("CentreOfMassOffset", &CarController::CentreOfMassOffset)
      .Field("MaximumSteerAngle", &CarController::MaximumSteerAngle)
      .Field("FullTorqueOverAllWheels", &CarController::FullTorqueOverAllWheels)
      .Field("ReverseTorque", &CarController::ReverseTorque)
      .Field("MaxHandbrakeTorque", &CarController::MaxHandbrakeTorque)
      .Field("Downforce", &CarController::Downforce)
      .Field("Topspeed", &CarController::Topspeed)
      .Field("NoOfGears", &CarController::NoOfGears)
      .Field("RevRangeBoundary", &CarController::RevRangeBoundary)
      .Field("SlipLimit", &CarController::SlipLimit)
      .Field("BrakeTorque", &CarController::BrakeTorque)
      .Field("TractionControl", &CarController::TractionControl);
  // CanControl can be set as data through the field, or switched by a call through the
  // SetCanControl op.
  registry.Register<CarUserControl, Behaviour>("CarUserControl")
      .Field("HandbrakeButton", &CarUserControl::HandbrakeButton)
      .Field("CanControl", &CarUserControl::CanControl)
      .Op("SetCanControl", &CarUserControl::SetCanControl);
}

} // namespace

void RegisterPhysicsTypes() {
  TypeRegistry& registry = TypeRegistry::Get();
  // One name stands for the whole set: if Rigidbody is found, the other types are taken to be
  // registered too, and a repeated call changes nothing.
  if (registry.Find("Rigidbody")) return;
  RegisterColliders(registry);
  RegisterBodies(registry);
  RegisterVehicles(registry);
}

} // namespace tq
