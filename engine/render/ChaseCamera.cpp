/*
 * Places the camera from one remembered direction, m_heading, which Snap sets at once and
 * LateUpdate turns gradually. Start snaps, so easing begins from the resting place. Without a
 * target, neither moves the camera.
 */
#include "engine/render/ChaseCamera.h"

#include "engine/core/Time.h"
#include "engine/reflect/TypeRegistry.h"

#include <cmath>
#include <glm/geometric.hpp>

namespace tq {

glm::vec3 ChaseCamera::Heading() const {
  const Transform* t = target.Get();
  if (!t) return m_heading;
  glm::vec3 forward = t->Forward();
  // The dot product is a squared length, so the cut-off is a horizontal part shorter than 0.01.
  forward.y = 0.0f;
  // Pointing straight up or down (a car on its nose) keeps the last heading.
  return glm::dot(forward, forward) < 1e-4f ? m_heading : glm::normalize(forward);
}

void ChaseCamera::Snap() {
  const Transform* t = target.Get();
  if (!t) return;
  m_heading = Heading();
  const glm::vec3 focus = t->Position() + glm::vec3(0, lookHeight, 0);
  GetTransform().SetPosition(t->Position() - m_heading * distance + glm::vec3(0, height, 0));
  GetTransform().LookAt(focus);
}

void ChaseCamera::Start() { Snap(); }

void ChaseCamera::LateUpdate() {
  const Transform* t = target.Get();
  if (!t) return;
  // Exponential decay makes the easing independent of frame rate: at speed 3, one 0.1 s step or
  // two of 0.05 s both cover about 26% of the gap. Negative speeds count as 0.
  const float blend = 1.0f - std::exp(-std::max(followSpeed, 0.0f) * Time::DeltaTime());
  const glm::vec3 heading = Heading();
  const glm::vec3 eased = m_heading + (heading - m_heading) * blend;
  m_heading = glm::dot(eased, eased) < 1e-6f ? heading : glm::normalize(eased); // a U-turn passes through 0
  // Built from the eased heading, then eased again below, so turns lag twice.
  const glm::vec3 wanted = t->Position() - m_heading * distance + glm::vec3(0, height, 0);
  const glm::vec3 at = GetTransform().Position();
  GetTransform().SetPosition(at + (wanted - at) * blend);
  GetTransform().LookAt(t->Position() + glm::vec3(0, lookHeight, 0));
}

void ChaseCamera::Reflect(TypeRegistry& registry) {
  registry.Register<ChaseCamera, Behaviour>("ChaseCamera")
      .Field("target", &ChaseCamera::target)
      .Field("distance", &ChaseCamera::distance)
      .Field("height", &ChaseCamera::height)
      .Field("lookHeight", &ChaseCamera::lookHeight)
      .Field("followSpeed", &ChaseCamera::followSpeed)
      .Op("Snap", &ChaseCamera::Snap);
}

} // namespace tq
