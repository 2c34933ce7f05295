#pragma once
// Full-body biped solver of a humanoid character: the hands reach for their effectors on two-bone
// arm chains (upper arm, forearm, hand), the elbows bending towards their bend goals. When a
// target lies beyond the arm's reach the spine and chest bend towards it first (`bodyReach`).
// At weight 0 the pose is kept exactly; at weight 1 a reachable hand sits on its target.

#include "engine/ik/IKEffector.h"
#include "engine/ik/IkSolver.h"

namespace tq {

class TypeRegistry;

class FullBodyBipedIK final : public IkSolver {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(TypeRegistry& registry);

  IKEffector leftHandEffector;
  IKEffector rightHandEffector;
  /// 0..1: how far the spine and chest may bend to bring an out-of-reach target within reach.
  float bodyReach = 1.0f;

  Pass SolvePass() const override { return Pass::Limbs; }
  void Solve() override;

private:
  void SolveArm(IKEffector& effector, HumanBone upper, HumanBone lower, HumanBone hand);
  void BendBodyTowardTargets();
};

} // namespace tq
