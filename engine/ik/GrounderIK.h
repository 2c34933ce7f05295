#pragma once
// Foot grounding: a ray under each foot finds the ground; the pelvis drops to the lower foot's
// ground, each leg bends (two-bone) so its foot lands on its own ground, and the foot tilts to
// the ground's slope. The rays go through the world's GroundProbe service (physics provides
// it); a world without one gets flat ground at the character's own height, which leaves the pose
// as it is. At weight 0 nothing moves.

#include "engine/ik/FlatGroundProbe.h"
#include "engine/ik/IkSolver.h"
#include "engine/reflect/LayerMask.h"

namespace tq {

class TypeRegistry;

class GrounderIK final : public IkSolver {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(TypeRegistry& registry);

  /// Blend 0..1 (the locomotion raises it on the ground and lowers it in the air).
  float weight = 1.0f;
  /// Highest step up or down a foot adapts to, metres; the rays reach this far above and below.
  float maxStep = 0.5f;
  /// Layers the foot rays hit.
  LayerMask layers = LayerMask::Everything();

  Pass SolvePass() const override { return Pass::Grounding; }
  void Solve() override;

private:
  const GroundProbe& Probe(float height);

  FlatGroundProbe m_flat;
};

} // namespace tq
