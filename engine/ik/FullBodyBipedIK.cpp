/*
 * Turns the spine and chest first, then solves each arm as a two-bone chain, so the arms start
 * from shoulders the body bend has already moved. Each body step reads live world positions and
 * writes a rotation back, which makes the order of calls matter. A missing pivot bone skips only
 * its own step, and a missing arm bone only that arm. Weights are clamped where they are read, so
 * values outside 0..1 act as the nearest end.
 */
#include "engine/ik/FullBodyBipedIK.h"

#include "engine/animation/Animator.h"
#include "engine/core/Transform.h"
#include "engine/ik/IkMath.h"
#include "engine/ik/TwoBoneIk.h"
#include "engine/reflect/TypeRegistry.h"

#include <algorithm>
#include <cmath>

namespace tq {

namespace {

glm::vec3 Goal(const IKEffector& e) { return e.target ? e.target->Position() : e.position; }

} // namespace

void FullBodyBipedIK::BendBodyTowardTargets() {
  const float reach = std::clamp(bodyReach, 0.0f, 1.0f);
  if (reach <= 0.0f) return;
  struct Arm {
    IKEffector* e;
    HumanBone upper, lower, hand;
  };
  const Arm arms[2] = {{&leftHandEffector, HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, HumanBone::LeftHand},
                       {&rightHandEffector, HumanBone::RightUpperArm, HumanBone::RightLowerArm, HumanBone::RightHand}};
  // The spine takes part of the bend and the chest the rest; a second pass makes up for the
  // shoulders moving along an arc rather than straight at the target.
  const std::pair<HumanBone, float> steps[4] = {
      {HumanBone::Spine, 0.6f}, {HumanBone::Chest, 1.0f}, {HumanBone::Spine, 0.6f}, {HumanBone::Chest, 1.0f}};
  // Positions are read afresh on every step, so each turn sees the ones before it, and an arm
  // already brought within reach no longer pulls.
  for (const auto& [pivotBone, share] : steps) {
    Transform* pivot = Bone(pivotBone);
    if (!pivot) continue;
    glm::vec3 from(0.0f), to(0.0f);
    float pull = 0.0f;
    for (const Arm& arm : arms) {
      const float w = std::clamp(arm.e->positionWeight, 0.0f, 1.0f);
      Transform* upper = Bone(arm.upper);
      Transform* lower = Bone(arm.lower);
      Transform* hand = Bone(arm.hand);
      if (w <= 0.0f || !upper || !lower || !hand) continue;
      const float length =
          glm::length(lower->Position() - upper->Position()) + glm::length(hand->Position() - lower->Position());
      const glm::vec3 goal = Goal(*arm.e);
      // Reach counts as 97% of the arm's length, so the body starts to help just before the arm is
      // straight: a 0.6 m arm falls short beyond 0.582 m.
      const float shortfall = glm::length(goal - upper->Position()) - length * 0.97f;
      if (shortfall <= 0.0f) continue;
      from += (upper->Position() - pivot->Position()) * w;
      to += (goal - pivot->Position()) * w;
      pull = std::max(pull, shortfall * w);
    }
    if (pull <= 0.0f || glm::length(from) < 1e-4f || glm::length(to) < 1e-4f) continue;
    const float full = std::acos(std::clamp(glm::dot(glm::normalize(from), glm::normalize(to)), -1.0f, 1.0f));
    // Arc length is angle times radius: a pull of 0.1 on a lever of 0.5 needs 0.2 radians, of
    // which the spine's 0.6 share takes 0.12.
    const float needed = pull / glm::length(from); // radians of arc that close the gap
    const float angle = std::min(full, needed) * share * reach;
    if (angle <= 1e-5f) continue;
    // The angle is at most full and above zero here, so the division is defined and the fraction
    // stays within 0..1.
    const glm::quat turn = glm::slerp(glm::quat(1, 0, 0, 0), ik::FromTo(from, to), angle / full);
    pivot->SetRotation(glm::normalize(turn * pivot->Rotation()));
  }
}

void FullBodyBipedIK::Solve() {
  BendBodyTowardTargets();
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
  const glm::vec3 goal = Goal(e);
  const glm::quat goalRotation = target ? target->Rotation() : e.rotation;
  if (positionWeight > 0.0f) {
    const Transform& body = animator->GetTransform();
    const glm::vec3 pole =
        e.bendGoal ? e.bendGoal->Position() : lower->Position() - body.Forward() * 0.3f - body.Up() * 0.2f;
    // The weight blends the goal, not the joints: at 0.25 the hand aims a quarter of the way from
    // where the body bend left it.
    TwoBoneIk::Solve(*upper, *lower, *hand, glm::mix(hand->Position(), goal, positionWeight), pole);
  }
  // Comes after the arm solve, because turning the arm bones carries the hand's world rotation
  // along.
  if (rotationWeight > 0.0f)
    hand->SetRotation(glm::normalize(glm::slerp(hand->Rotation(), goalRotation, rotationWeight)));
}

void FullBodyBipedIK::Reflect(TypeRegistry& registry) {
  registry.Register<FullBodyBipedIK, IkSolver>("FullBodyBipedIK")
      .Field("leftHandEffector", &FullBodyBipedIK::leftHandEffector)
      .Field("rightHandEffector", &FullBodyBipedIK::rightHandEffector);
}

} // namespace tq
