/*
 * Measures what an object's content asks for and writes that size to its RectTransform on the
 * fitted axes. Fit supplies the scale and the current width, and PreferredSizeOf takes the first
 * source that gives an answer.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectSpace.h"
#include "engine/ui/RectTransform.h"

#include <cmath>
#include <optional>

namespace tq {

glm::vec2 ContentSizeFitter::PreferredSizeOf(const GameObject& object, float scale, float width) {
  if (const auto* group = object.GetComponent<LayoutGroup>(); group && group->Enabled())
    return group->PreferredSize(scale);
  for (const auto& c : object.Components()) {
    auto* graphic = dynamic_cast<Graphic*>(c.get());
    if (!graphic || !graphic->Enabled()) continue;
    // A graphic may have no preferred size; the search then goes on to the next one.
    if (auto size = graphic->PreferredSize(scale, width)) return *size;
  }
  // The box around the active children, in this object's units.
  RectSpace own;
  // Only the local rect is copied. The rest of the space keeps its defaults, so the object's own
  // screen placement stays out of the children's box.
  own.local = RectSpace::Of(object).local;
  std::optional<Rect> box;
  for (const auto& child : object.Children()) {
    if (!child->ActiveSelf()) continue;
    const auto* rt = child->GetComponent<RectTransform>();
    if (!rt) continue;
    const glm::vec3 s = child->GetTransform().LocalScale();
    const Rect r = own.Child(*rt, {s.x, s.y}).ScreenRect();
    box = box ? Rect::FromMinMax(glm::min(box->Min(), r.Min()), glm::max(box->Max(), r.Max())) : r;
  }
  // With no child to measure, the object's own size comes back.
  return box ? box->Size() : own.local.Size();
}

void ContentSizeFitter::Fit() {
  if (horizontalFit == FitMode::Unconstrained && verticalFit == FitMode::Unconstrained) return;
  GameObject& go = GetGameObject();
  auto* rt = go.GetComponent<RectTransform>();
  if (!rt) return;
  const RectSpace space = RectSpace::Of(go);
  // A mirrored object has a negative scale, and only the magnitude matters for measuring; a scale
  // of zero is replaced by 1 below.
  const float scale = std::abs(space.scale.y);
  // Measured once, before either axis is resized, so text wraps at the width the object has on
  // entry.
  const glm::vec2 wanted = PreferredSizeOf(go, scale > 0.0f ? scale : 1.0f, space.local.width);
  if (horizontalFit == FitMode::PreferredSize) rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, wanted.x);
  if (verticalFit == FitMode::PreferredSize) rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, wanted.y);
}

void ContentSizeFitter::Reflect(TypeRegistry& r) {
  r.Register<ContentSizeFitter, Behaviour>("ContentSizeFitter")
      .Field("horizontalFit", &ContentSizeFitter::horizontalFit)
      .Field("verticalFit", &ContentSizeFitter::verticalFit);
}

} // namespace tq
