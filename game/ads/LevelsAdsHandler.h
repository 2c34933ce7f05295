#pragma once
// An app tile of the level list that joins the list only once an app item is in it: at creation
// it makes the "AdLoad" object, steps out of the list and waits; when its ScrollViewAdd reports
// an item it goes back to its place in the scroll view's content.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace tq {
class ScrollRect;
class TypeRegistry;
} // namespace tq

class ScrollViewAdd;

class LevelsAdsHandler final : public tq::Behaviour {
public:
  static void Reflect(tq::TypeRegistry& registry);

  tq::Ref<tq::ScrollRect> m_ScrollRect;
  tq::Ref<ScrollViewAdd> m_ScrollViewAdd;
  int c = 0; ///< its place among the content's children

  void Awake() override;

private:
  tq::Routine WaitForItem();
};
