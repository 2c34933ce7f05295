/*
 * Answers geometry queries by building the object's RectSpace on demand, and edits the rectangle
 * by rewriting sizeDelta and anchoredPosition. The queries store nothing, so an edit shows in the
 * next one. The setters leave anchors and pivot alone; only Stretch() resets the anchors.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/RectSpace.h"

namespace tq {

Rect RectTransform::ScreenRect() const { return RectSpace::Of(GetGameObject()).ScreenRect(); }

Rect RectTransform::LocalRect() const { return RectSpace::Of(GetGameObject()).local; }

Rect RectTransform::ParentRect() const {
  const GameObject* parent = GetGameObject().Parent();
  return parent ? RectSpace::Of(*parent).local : RectSpace::Screen().local;
}

glm::vec2 RectTransform::ScreenToLocalPoint(glm::vec2 screen) const {
  return RectSpace::Of(GetGameObject()).ToLocal(screen);
}

glm::vec2 RectTransform::LocalToScreenPoint(glm::vec2 local) const {
  return RectSpace::Of(GetGameObject()).ToScreen(local);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  const int i = axis == Axis::Horizontal ? 0 : 1;
  const glm::vec2 parentSize = ParentRect().Size();
  // Solves the size formula of RectSpace::Child for sizeDelta: a size of 300 in a parent of 400
  // with anchors 0 and 1 gives -100. The pivot stays put, so the edges move around it.
  sizeDelta[i] = size - parentSize[i] * (anchorMax[i] - anchorMin[i]);
}

void RectTransform::SetOffsetMin(glm::vec2 offset) {
  const glm::vec2 delta = offset - OffsetMin();
  // Moving the corner by 10 with pivot 0.25 shrinks the size by 10 and shifts the pivot by 7.5,
  // which leaves OffsetMax() unchanged.
  sizeDelta -= delta;
  anchoredPosition += delta * (glm::vec2(1.0f) - pivot);
}

void RectTransform::SetOffsetMax(glm::vec2 offset) {
  const glm::vec2 delta = offset - OffsetMax();
  // Growth on the upper side shifts the pivot by its own fraction of the delta, which cancels out
  // in OffsetMin().
  sizeDelta += delta;
  anchoredPosition += delta * pivot;
}

void RectTransform::Stretch() {
  anchorMin = glm::vec2(0.0f);
  anchorMax = glm::vec2(1.0f);
  anchoredPosition = glm::vec2(0.0f);
  sizeDelta = glm::vec2(0.0f);
}

RectTransform& RectTransform::Ensure(GameObject& object) {
  if (auto* rt = object.GetComponent<RectTransform>()) return *rt;
  return object.AddComponent<RectTransform>();
}

void RectTransform::Reflect(TypeRegistry& r) {
  r.Register<RectTransform, Component>("RectTransform")
      .Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("pivot", &RectTransform::pivot)
      .Field("anchoredPosition", &RectTransform::anchoredPosition)
      .Field("sizeDelta", &RectTransform::sizeDelta)
      .Op("Stretch", &RectTransform::Stretch);
}

} // namespace tq
