#pragma once
// Settings for a whole UI subtree: alpha multiplied into everything drawn below it, whether
// widgets below react (interactable) and whether anything below can be hit by pointers at all
// (blocksRaycasts). Groups nest: alpha multiplies, and interactable and blocksRaycasts must hold
// for every group up the chain, unless a group ignores its parents. A disabled group has no effect.

#include "engine/core/Behaviour.h"

namespace tq {

class GameObject;

class TypeRegistry;

class CanvasGroup final : public Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(TypeRegistry& registry);

  float alpha = 1.0f;              ///< 0..1, multiplied down the tree
  bool interactable = true;        ///< false: widgets below stay hit-able but do not react
  bool blocksRaycasts = true;      ///< false: everything below is skipped by pointers, as if absent
  bool ignoreParentGroups = false; ///< start afresh here instead of combining with groups above

  void SetAlpha(float value) { alpha = value; }
  void SetInteractable(bool value) { interactable = value; }
  void SetBlocksRaycasts(bool value) { blocksRaycasts = value; }

  /// What the groups from the root down to some object add up to.
  struct State {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
  };
  /// `parent` combined with this group (as it is now: a disabled one changes nothing).
  State Apply(const State& parent) const;
  /// `parent` combined with the enabled groups on `object` itself.
  static State Combine(const State& parent, const GameObject& object);
  /// The combined state of every group from the root down to `object`, inclusive.
  static State Of(const GameObject& object);
};

} // namespace tq
