/*
 * Reads two axes each frame and eases one part per axis towards an angle proportional to the
 * deflection. Awake adds the keys to the same axes, so Update needs no separate keyboard path.
 */
#include "game/tasks/CraneCont.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/reflect/TypeRegistry.h"

#include <glm/gtc/quaternion.hpp>

namespace {

// Covers a fraction DeltaTime of the remaining arc, so the part slows as it nears the target: a
// 0.02 s frame closes 2% of the gap.
void TurnTowards(tq::Transform& part, const glm::vec3& eulerDegrees) {
  const glm::quat target(glm::radians(eulerDegrees));
  part.SetLocalRotation(glm::slerp(part.LocalRotation(), target, tq::Time::DeltaTime()));
}

} // namespace

void CraneCont::Awake() {
  if (tq::World* world = GetWorld())
    if (auto* input = world->TryGet<tq::InputSystem>()) {
      // Binding again on a reload is harmless: an axis reads its strongest source.
      input->BindAxisKeys(kHorizontalAxis, kTurnLeft, kTurnRight);
      input->BindAxisKeys(kVerticalAxis, kLower, kRaise);
    }
}

void CraneCont::Update() {
  Horizontal = tq::Input::GetAxis(kHorizontalAxis);
  Vertical = tq::Input::GetAxis(kVerticalAxis);
  // Zero must be skipped, or the part would ease back to angle 0. A deflection of 0.5 aims at -15
  // degrees.
  if (Vertical != 0.0f)
    if (tq::Transform* clinder = Clinder.Get()) TurnTowards(*clinder, {Vertical * kTiltDegrees, 0.0f, 0.0f});
  if (Horizontal != 0.0f)
    if (tq::Transform* handle = Handle.Get()) TurnTowards(*handle, {0.0f, Horizontal * kTurnDegrees, 0.0f});
}

void CraneCont::Reflect(tq::TypeRegistry& r) {
  r.Register<CraneCont, tq::Behaviour>("CraneCont")
      .Field("Horizontal", &CraneCont::Horizontal)
      .Field("Vertical", &CraneCont::Vertical)
      .Field("Handle", &CraneCont::Handle)
      .Field("Clinder", &CraneCont::Clinder);
}
