/*
 * Rewrites a rigidbody's velocity on each update from this object's forward direction and a speed
 * field.
 */
#include "game/tasks/MoveCar.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"

void MoveCar::Update() {
  // Replaces the whole vector, so velocity gained from gravity or collisions is overwritten.
  if (tq::Rigidbody* body = m_Rigidbody.Get()) body->SetVelocity(GetGameObject().GetTransform().Forward() * m_Speed);
}

void MoveCar::Reflect(tq::TypeRegistry& r) {
  r.Register<MoveCar, tq::Behaviour>("MoveCar")
      .Field("m_Rigidbody", &MoveCar::m_Rigidbody)
      .Field("m_Speed", &MoveCar::m_Speed);
}
