/*
 * Turns chest, neck and head so that the face moves towards the target, starting from the pose the
 * bones have when Solve is called. Solve first learns which local direction of the head is the
 * face, then limits the turn, scales it by the weight and spreads it over the bones.
 */
#include "engine/ik/LookAtIK.h"

#include "engine/animation/Animator.h"
#include "engine/core/Transform.h"
#include "engine/ik/IkMath.h"
#include "engine/reflect/TypeRegistry.h"

#include <algorithm>
#include <cmath>

namespace tq {
namespace {

// The given fraction of the shortest turn between two directions: 0 is no turn, 1 the whole.
glm::quat Turn(const glm::vec3& from, const glm::vec3& to, float fraction) {
  return glm::slerp(glm::quat(1, 0, 0, 0), ik::FromTo(from, to), fraction);
}

} // namespace

void LookAtIK::Solve() {
  const float w = std::clamp(weight, 0.0f, 1.0f);
  Transform* head = Bone(HumanBone::Head);
  Animator* animator = CharacterAnimator();
  if (!target || w <= 0.0f || !head || !animator) return;
  if (!m_calibrated || m_calibratedHead != head) {
    // The face points along the character's forward in the pose the head first has.
    m_faceLocal = glm::normalize(glm::inverse(head->Rotation()) * animator->GetTransform().Forward());
    m_calibrated = true;
    m_calibratedHead = head;
  }
  const glm::vec3 eye = head->Position();
  const glm::vec3 face = glm::normalize(head->Rotation() * m_faceLocal);
  glm::vec3 toTarget = target->Position() - eye;
  if (glm::length(toTarget) < 1e-4f) return;
  toTarget = glm::normalize(toTarget);
  const float angle = std::acos(std::clamp(glm::dot(face, toTarget), -1.0f, 1.0f));
  const float limit = glm::radians(std::max(0.0f, clampAngle));
  // With the target 100 degrees off and clampAngle 70 the fraction is 0.7, so the face stops 70
  // degrees along the way. A target within the limit is used as it is.
  const glm::vec3 clamped = angle > limit && angle > 1e-5f ? Turn(face, toTarget, limit / angle) * face : toTarget;
  const glm::vec3 wanted = glm::normalize(Turn(face, clamped, w) * face);

  // Chest and neck each take their share of the whole turn; the head then finishes it exactly.
  const glm::quat whole = ik::FromTo(face, wanted);
  const float shares[2] = {std::clamp(spineWeight, 0.0f, 1.0f), std::clamp(neckWeight, 0.0f, 1.0f)};
  const HumanBone bones[2] = {HumanBone::Chest, HumanBone::Neck};
  for (int i = 0; i < 2; ++i)
    if (Transform* t = Bone(bones[i]))
      t->SetRotation(glm::normalize(glm::slerp(glm::quat(1, 0, 0, 0), whole, shares[i]) * t->Rotation()));
  // Turning the chest and neck carries a head parented below them, so the face direction is read
  // again and only the remainder is turned.
  const glm::vec3 now = glm::normalize(head->Rotation() * m_faceLocal);
  head->SetRotation(glm::normalize(ik::FromTo(now, wanted) * head->Rotation()));
}

void LookAtIK::Reflect(TypeRegistry& registry) {
  registry.Register<LookAtIK, IkSolver>("LookAtIK")
      .Field("target", &LookAtIK::target)
      .Field("weight", &LookAtIK::weight)
      .Field("clampAngle", &LookAtIK::clampAngle)
      .Field("spineWeight", &LookAtIK::spineWeight)
      .Field("neckWeight", &LookAtIK::neckWeight)
      .Op("SetLookAtWeight", &LookAtIK::SetLookAtWeight);
}

} // namespace tq
