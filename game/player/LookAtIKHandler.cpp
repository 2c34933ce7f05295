/*
 * Measures the angle between the character's forward direction and the watched camera every frame,
 * and moves the look-at solver's weight towards 1 or 0 accordingly. The weight is kept here in w
 * and written to the solver found by Start.
 */
#include "game/player/LookAtIKHandler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ik/LookAtIK.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace {

float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

} // namespace

void LookAtIKHandler::Start() {
  LIK = GetGameObject().GetComponent<tq::LookAtIK>();
  if (!LIK) tq::Log::Error("LookAtIKHandler on '{}' has no LookAtIK beside it", GetGameObject().Name());
}

void LookAtIKHandler::Handler() {
  const tq::Camera* watched = camera.Get();
  // Without a camera the weight stays where it was; it does not fade out.
  if (!watched) return;
  const tq::Transform& t = GetTransform();
  const glm::vec3 to = watched->GetTransform().Position() - t.Position();
  const float length = glm::length(to);
  float angle = 0.0f;
  // A camera at the character's own position has no direction; the angle stays 0, which counts as
  // in front.
  if (length > 1e-5f) {
    // Rounding can push the dot product just past 1, where acos returns NaN.
    const float cosine = std::clamp(glm::dot(glm::normalize(t.Forward()), to / length), -1.0f, 1.0f);
    angle = glm::degrees(std::acos(cosine));
  }
  // viewAngle spans both sides, so each side gets half: 150 gives a limit of 75 degrees.
  look = angle >= viewAngle * 0.5f;
  w = MoveTowards(w, look ? 1.0f : 0.0f, 2.0f * tq::Time::DeltaTime());
  if (tq::LookAtIK* solver = LIK.Get()) solver->SetLookAtWeight(w);
}

void LookAtIKHandler::Reflect(tq::TypeRegistry& r) {
  r.Register<LookAtIKHandler, tq::Behaviour>("LookAtIKHandler")
      .Field("camera", &LookAtIKHandler::camera)
      .Field("viewAngle", &LookAtIKHandler::viewAngle);
}
