#pragma once
// On the player: takes the character's state machine off its animation controller while a
// cutscene poses it, and switches the foot grounding off with it; gives both back afterwards.

#include "engine/animation/AnimatorController.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <memory>

namespace tq {
class Animator;
class Collider;
class GrounderIK;
class Rigidbody;
class TypeRegistry;
} // namespace tq

class TimelineHandler final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  std::shared_ptr<tq::AnimatorController> AnimatorController; ///< the state machine at creation
  tq::Ref<tq::Animator> m_Animator;
  tq::Ref<tq::GrounderIK> grounder;
  tq::Ref<tq::Collider> collider;   ///< cached for cutscene tracks; unused here
  tq::Ref<tq::Rigidbody> rigidbody; ///< cached for cutscene tracks; unused here

  /// True: state machine removed, foot grounding off; false: both back. TimelineManager.
  void IsTimeLine(bool timeline);

  void Awake() override;
};
