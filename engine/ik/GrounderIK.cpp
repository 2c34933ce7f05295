/*
 * Measures the ground under both animated feet before moving anything, then shifts the hips and
 * bends each leg back to a goal worked out from those first foot positions. Ground heights are
 * offsets from the body's own height, so zero means the animation already fits. If the hips or one
 * leg bone is missing, the whole pose is left alone.
 */
#include "engine/ik/GrounderIK.h"

#include "engine/animation/Animator.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ik/IkMath.h"
#include "engine/ik/TwoBoneIk.h"
#include "engine/reflect/TypeRegistry.h"

#include <algorithm>
#include <cmath>

namespace tq {

const GroundProbe& GrounderIK::Probe(float height) {
  if (World* world = GetWorld())
    if (const GroundProbe* probe = world->TryGet<GroundProbe>()) return *probe;
  // Set on every call, since the body's height can change between solves.
  m_flat.SetHeight(height);
  return m_flat;
}

void GrounderIK::Solve() {
  const float w = std::clamp(weight, 0.0f, 1.0f);
  Animator* animator = CharacterAnimator();
  if (w <= 0.0f || !animator) return;
  Transform* hips = Bone(HumanBone::Hips);
  Transform* legs[2][3] = {
      {Bone(HumanBone::LeftUpperLeg), Bone(HumanBone::LeftLowerLeg), Bone(HumanBone::LeftFoot)},
      {Bone(HumanBone::RightUpperLeg), Bone(HumanBone::RightLowerLeg), Bone(HumanBone::RightFoot)}};
  if (!hips) return;
  for (auto& leg : legs)
    for (Transform* t : leg)
      if (!t) return;
  const Transform& body = animator->GetTransform();
  const glm::vec3 up = body.Up();
  const float baseHeight = body.Position().y;
  const GroundProbe& probe = Probe(baseHeight);

  float offsets[2] = {0.0f, 0.0f};
  glm::vec3 normals[2] = {up, up};
  glm::vec3 feet[2];
  for (int i = 0; i < 2; ++i) {
    feet[i] = legs[i][2]->Position();
    // The ray starts at step height above the body, not at the foot: with the body at 2 and
    // maxStep 0.5 it covers 2.5 down to 1.5. A miss leaves offset 0 and an upright normal.
    const glm::vec3 origin(feet[i].x, baseHeight + maxStep, feet[i].z);
    GroundHit hit;
    if (probe.CastDown(origin, 2.0f * maxStep, layers.bits, hit)) {
      offsets[i] = std::clamp(hit.point.y - baseHeight, -maxStep, maxStep);
      normals[i] = hit.normal;
    }
  }
  // The pelvis goes as low as the lower foot needs, so that leg can still reach its ground.
  const float pelvis = std::min(offsets[0], offsets[1]) * w;
  // Moves both legs along: with offsets 0.2 and -0.1 at full weight the hips drop 0.1, and the
  // first leg must then bend to lift its foot 0.3.
  if (pelvis != 0.0f) hips->SetPosition(hips->Position() + up * pelvis);
  for (int i = 0; i < 2; ++i) {
    // A foot on ground level with the body keeps its animated leg (and knee direction).
    const bool level = std::abs(offsets[i] * w - pelvis) < 1e-4f && glm::dot(normals[i], up) > 0.9999f;
    if (level) continue;
    const glm::vec3 goal = feet[i] + up * (offsets[i] * w);
    // Saved before the solve, which turns the leg bones above the foot; the slope's tilt is then
    // applied to the animated rotation.
    const glm::quat footRotation = legs[i][2]->Rotation();
    const glm::vec3 pole = legs[i][1]->Position() + body.Forward() * 0.5f;
    TwoBoneIk::Solve(*legs[i][0], *legs[i][1], *legs[i][2], goal, pole);
    const glm::quat tilt = glm::slerp(glm::quat(1, 0, 0, 0), ik::FromTo(up, glm::normalize(normals[i])), w);
    legs[i][2]->SetRotation(glm::normalize(tilt * footRotation));
  }
}

void GrounderIK::Reflect(TypeRegistry& registry) {
  registry.Register<GrounderIK, IkSolver>("GrounderIK")
      .Field("weight", &GrounderIK::weight)
      .Field("maxStep", &GrounderIK::maxStep)
      .Field("layers", &GrounderIK::layers);
}

} // namespace tq
