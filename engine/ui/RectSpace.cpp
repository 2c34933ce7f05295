#include "engine/ui/RectSpace.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <vector>

namespace tq {

RectSpace RectSpace::Screen() {
  RectSpace s;
  s.local = Rect(0.0f, 0.0f, static_cast<float>(tq::Screen::Width()), static_cast<float>(tq::Screen::Height()));
  return s;
}

RectSpace RectSpace::CanvasRoot(float scaleFactor) {
  if (!(scaleFactor > 0.0f)) scaleFactor = 1.0f;
  RectSpace s;
  s.scale = glm::vec2(scaleFactor);
  s.local = Rect(0.0f, 0.0f, static_cast<float>(tq::Screen::Width()) / scaleFactor,
                 static_cast<float>(tq::Screen::Height()) / scaleFactor);
  return s;
}

RectSpace RectSpace::Child(const RectTransform& rect, glm::vec2 localScale) const {
  const glm::vec2 parentMin = local.Min();
  const glm::vec2 parentSize = local.Size();
  const glm::vec2 size = parentSize * (rect.anchorMax - rect.anchorMin) + rect.sizeDelta;
  const glm::vec2 anchorAtPivot = rect.anchorMin + (rect.anchorMax - rect.anchorMin) * rect.pivot;
  const glm::vec2 pivotInParent = parentMin + parentSize * anchorAtPivot + rect.anchoredPosition;

  RectSpace child;
  child.offset = ToScreen(pivotInParent);
  child.scale = scale * localScale;
  child.local = Rect(-rect.pivot.x * size.x, -rect.pivot.y * size.y, size.x, size.y);
  return child;
}

glm::vec2 RectSpace::ToLocal(glm::vec2 screen) const {
  const glm::vec2 d = screen - offset;
  return {scale.x != 0.0f ? d.x / scale.x : 0.0f, scale.y != 0.0f ? d.y / scale.y : 0.0f};
}

RectSpace RectSpace::Of(const GameObject& object) {
  // Chain from the object up to its topmost canvas (or the root), then placed top-down.
  std::vector<const GameObject*> chain;
  const Canvas* root = Canvas::RootOf(object);
  for (const GameObject* o = &object; o; o = o->Parent()) {
    chain.push_back(o);
    if (root && o == &root->GetGameObject()) break;
  }
  RectSpace space = root ? CanvasRoot(root->ScaleFactor()) : Screen();
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const GameObject& o = **it;
    if (root && &o == &root->GetGameObject()) continue;
    if (const auto* rt = o.GetComponent<RectTransform>()) {
      const glm::vec3 s = o.GetTransform().LocalScale();
      space = space.Child(*rt, {s.x, s.y});
    }
  }
  return space;
}

} // namespace tq
