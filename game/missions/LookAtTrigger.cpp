/*
 * Turns a set of objects when a tagged collider enters the volume and fires event lists on entry
 * and exit. Both handlers repeat their work as many times as TagFilter::Matches returns, so 0
 * means nothing happens. The turn is made in a single step within the entry call, not spread over
 * frames.
 */
#include "game/missions/LookAtTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/missions/TagFilter.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace {

// The rotation whose forward is `direction`, up as near world up as it goes.
glm::quat LookRotation(const glm::vec3& direction) {
  // Needs a non-zero direction, as normalising zero gives NaN; LookAt returns early for lengths
  // below 1e-6.
  const glm::vec3 f = glm::normalize(direction);
  glm::vec3 up(0.0f, 1.0f, 0.0f);
  // Within about 0.8 degrees of vertical the cross product with world up nearly vanishes, so Z
  // stands in as the up vector.
  if (std::abs(glm::dot(f, up)) > 0.9999f) up = glm::vec3(0.0f, 0.0f, 1.0f);
  const glm::vec3 right = glm::normalize(glm::cross(up, f));
  // The columns are right, up and forward, so +Z maps onto the direction: (1,0,0) gives right
  // (0,0,-1) and up (0,1,0).
  return glm::quat_cast(glm::mat3(right, glm::cross(f, right), f));
}

} // namespace

void LookAtTrigger::OnTriggerEnter(tq::Collider& other) {
  for (int i = TagFilter::Matches(TriggerTags, other); i > 0; --i) {
    for (const auto& looker : Looker) LookAt(&other.GetTransform(), looker.Get());
    OnTriggerEnterEvent.Invoke();
  }
}

void LookAtTrigger::OnTriggerExit(tq::Collider& other) {
  for (int i = TagFilter::Matches(TriggerTags, other); i > 0; --i) OnTriggerExitEvent.Invoke();
}

void LookAtTrigger::LookAt(tq::Transform* t, tq::Transform* looker) {
  if (!t || !looker) return;
  const glm::vec3 direction = t->Position() - GetTransform().Position();
  if (glm::length(direction) < 1e-6f) return;
  glm::quat yaw = LookRotation(direction);
  // Keeping only y and w leaves a rotation about the vertical axis, though no longer of unit
  // length when the direction was tilted.
  yaw.x = 0.0f; // the yaw part of the look rotation
  yaw.z = 0.0f;
  // A frame of 10 ms or longer gives 1, the full turn; a 5 ms frame gives 0.5.
  const float factor = std::clamp(tq::Time::DeltaTime() * 100.0f, 0.0f, 1.0f);
  // Renormalised once at the end: a scaled quaternion would scale the looker's matrix too.
  looker->SetRotation(glm::normalize(glm::slerp(GetTransform().Rotation(), yaw, factor)));
}

void LookAtTrigger::Reflect(tq::TypeRegistry& r) {
  r.Register<LookAtTrigger, tq::Behaviour>("LookAtTrigger")
      .Field("TriggerTags", &LookAtTrigger::TriggerTags)
      .Field("Looker", &LookAtTrigger::Looker)
      .Field("OnTriggerEnterEvent", &LookAtTrigger::OnTriggerEnterEvent)
      .Field("OnTriggerExitEvent", &LookAtTrigger::OnTriggerExitEvent);
}
