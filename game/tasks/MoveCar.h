#pragma once
// Drives a body straight ahead at a constant speed (a customer car rolling in or out).

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace tq {
class Rigidbody;
class TypeRegistry;
} // namespace tq

class MoveCar final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  tq::Ref<tq::Rigidbody> m_Rigidbody; ///< the body moved (scene)
  float m_Speed = 2.0f;               ///< metres per second along this object's forward

  void Update() override;
};
