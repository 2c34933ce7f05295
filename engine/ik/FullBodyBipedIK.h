#pragma once
// Full-body biped solver of a humanoid character: the hands reach for their effectors on two-bone
// arm chains (upper arm, forearm, hand), the elbows bending towards their bend goals. At weight 0
// an arm keeps its animated pose exactly; at weight 1 the hand sits on the target.

#include "engine/ik/IKEffector.h"
#include "engine/ik/IkSolver.h"

namespace tq {

class FullBodyBipedIK final : public IkSolver {
public:
  IKEffector leftHandEffector;
  IKEffector rightHandEffector;

  Pass SolvePass() const override { return Pass::Limbs; }
  void Solve() override;

private:
  void SolveArm(IKEffector& effector, HumanBone upper, HumanBone lower, HumanBone hand);
};

} // namespace tq
