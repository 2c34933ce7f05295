#pragma once
// Base of the IK components: found the character's animation controller (on this object or
// above it), registered with the IkSystem while enabled, solved once per frame after animation.

#include "engine/animation/HumanBone.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <cstdint>

namespace tq {

class Animator;
class Transform;

class TypeRegistry;

class IkSolver : public Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(TypeRegistry& registry);

  /// Solving order within a frame: feet and pelvis, then the look-at (it turns the chest), then
  /// the hands (so they stay on their targets whatever the chest did), then the fingers.
  enum class Pass { Grounding, LookAt, Limbs, Fingers };

  /// Which pass this solver runs in.
  virtual Pass SolvePass() const = 0;
  /// Adjusts the animated pose. Called by the IkSystem once per frame.
  virtual void Solve() = 0;

  void OnEnable() override;
  void OnDisable() override;

protected:
  /// The character's controller: on this object or the nearest parent that has one.
  Animator* CharacterAnimator();
  /// The transform of `bone` on the character, or nullptr.
  Transform* Bone(HumanBone bone);

private:
  // Asked for every bone of every solve: searched again only when the object trees changed.
  Ref<Animator> m_animator;
  std::uint64_t m_animatorVersion = ~std::uint64_t{0};
};

} // namespace tq
