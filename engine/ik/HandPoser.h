#pragma once
// Bends one hand's fingers to match a pose: while enabled, each finger bone copies the local
// rotation of the transform at the same path under `poseRoot` (a hand-shaped set of objects),
// blended by `weight`. Without a pose root the fingers keep their animated pose.

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/ik/IkSolver.h"

#include <array>

namespace tq {

enum class HandSide { Left, Right };

class TypeRegistry;

class HandPoser final : public IkSolver {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(TypeRegistry& registry);

  /// Which hand of the character.
  HandSide side = HandSide::Right;
  /// The pose to copy; set and cleared by game code (a tool's grip).
  Ref<Transform> poseRoot;
  /// 0 = the animated fingers, 1 = the pose.
  float weight = 1.0f;

  Pass SolvePass() const override { return Pass::Fingers; }
  void Solve() override;

private:
  static constexpr int kFingerBones = 15;
  void Match();

  std::array<Ref<Transform>, kFingerBones> m_fingers{};
  std::array<Ref<Transform>, kFingerBones> m_pose{};
  Transform* m_matchedRoot = nullptr;
};

} // namespace tq
