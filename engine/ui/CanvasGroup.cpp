/*
 * Folds group settings down the object tree: Of recurses to the root, and on the way back Combine
 * runs each object's groups through Apply.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/TypeRegistry.h"

#include <algorithm>

namespace tq {

CanvasGroup::State CanvasGroup::Apply(const State& parent) const {
  // Tested first, so a disabled group passes the parent state on even with ignoreParentGroups set.
  if (!Enabled()) return parent;
  State state = ignoreParentGroups ? State{} : parent;
  // A parent alpha of 0.5 and an own alpha of 0.5 give 0.25, or 0.5 when parents are ignored.
  state.alpha *= std::clamp(alpha, 0.0f, 1.0f);
  state.interactable = state.interactable && interactable;
  state.blocksRaycasts = state.blocksRaycasts && blocksRaycasts;
  return state;
}

CanvasGroup::State CanvasGroup::Combine(const State& parent, const GameObject& object) {
  State state = parent;
  // Groups on one object chain in component order; one that ignores its parents also drops those
  // before it.
  for (const auto& c : object.Components())
    if (const auto* group = dynamic_cast<const CanvasGroup*>(c.get())) state = group->Apply(state);
  return state;
}

CanvasGroup::State CanvasGroup::Of(const GameObject& object) {
  const GameObject* parent = object.Parent();
  return Combine(parent ? Of(*parent) : State{}, object);
}

void CanvasGroup::Reflect(TypeRegistry& r) {
  r.Register<CanvasGroup, Behaviour>("CanvasGroup")
      .Field("alpha", &CanvasGroup::alpha)
      .Field("interactable", &CanvasGroup::interactable)
      .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
      .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups)
      .Op("SetAlpha", &CanvasGroup::SetAlpha)
      .Op("SetInteractable", &CanvasGroup::SetInteractable)
      .Op("SetBlocksRaycasts", &CanvasGroup::SetBlocksRaycasts);
}

} // namespace tq
