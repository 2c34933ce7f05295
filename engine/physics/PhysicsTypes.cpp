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

void RegisterColliders(TypeRegistry& registry) {
  registry.RegisterRecord<PhysicMaterial>("PhysicMaterial")
      .Field("friction", &PhysicMaterial::friction)
      .Field("bounciness", &PhysicMaterial::bounciness);
  Collider::Reflect(registry);
  BoxCollider::Reflect(registry);
  SphereCollider::Reflect(registry);
  CapsuleCollider::Reflect(registry);
  MeshCollider::Reflect(registry);
  TriggerSwitch::Reflect(registry);
}

void RegisterBodies(TypeRegistry& registry) {
  registry.RegisterEnum<RigidbodyInterpolation>("RigidbodyInterpolation", {{"None", 0}, {"Interpolate", 1}});
  Rigidbody::Reflect(registry);
}

void RegisterVehicles(TypeRegistry& registry) {
  WheelCollider::Reflect(registry);
  registry.RegisterEnum<CarDriveType>("CarDriveType",
                                      {{"FrontWheelDrive", 0}, {"RearWheelDrive", 1}, {"FourWheelDrive", 2}});
  CarController::Reflect(registry);
  CarUserControl::Reflect(registry);
}

} // namespace

void RegisterPhysicsTypes() {
  TypeRegistry& registry = TypeRegistry::Get();
  if (registry.Find("Rigidbody")) return;
  RegisterColliders(registry);
  RegisterBodies(registry);
  RegisterVehicles(registry);
}

} // namespace tq
