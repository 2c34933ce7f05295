#include "engine/ik/FullBodyBipedIK.h"

#include "engine/animation/Animator.h"
#include "engine/core/Transform.h"
#include "engine/ik/TwoBoneIk.h"

#include <algorithm>

namespace tq {

void FullBodyBipedIK::Solve() {
  SolveArm(leftHandEffector, HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, HumanBone::LeftHand);
  SolveArm(rightHandEffector, HumanBone::RightUpperArm, HumanBone::RightLowerArm, HumanBone::RightHand);
}

void FullBodyBipedIK::SolveArm(IKEffector& e, HumanBone upperBone, HumanBone lowerBone, HumanBone handBone) {
  const float positionWeight = std::clamp(e.positionWeight, 0.0f, 1.0f);
  const float rotationWeight = std::clamp(e.rotationWeight, 0.0f, 1.0f);
  if (positionWeight <= 0.0f && rotationWeight <= 0.0f) return;
  Transform* upper = Bone(upperBone);
  Transform* lower = Bone(lowerBone);
  Transform* hand = Bone(handBone);
  Animator* animator = CharacterAnimator();
  if (!upper || !lower || !hand || !animator) return;
  const Transform* target = e.target.Get();
  const glm::vec3 goal = target ? target->Position() : e.position;
  const glm::quat goalRotation = target ? target->Rotation() : e.rotation;
  if (positionWeight > 0.0f) {
    const Transform& body = animator->GetTransform();
    const glm::vec3 pole =
        e.bendGoal ? e.bendGoal->Position() : lower->Position() - body.Forward() * 0.3f - body.Up() * 0.2f;
    TwoBoneIk::Solve(*upper, *lower, *hand, glm::mix(hand->Position(), goal, positionWeight), pole);
  }
  if (rotationWeight > 0.0f)
    hand->SetRotation(glm::normalize(glm::slerp(hand->Rotation(), goalRotation, rotationWeight)));
}

} // namespace tq
