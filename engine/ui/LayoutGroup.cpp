/*
 * Measures and positions child rectangles along one axis, using vector index 0 for x and 1 for y
 * so that rows and columns share the same code. PreferredSize and Arrange both take child sizes
 * from ChildSize, so the two agree on how long the line is. Arrange needs two passes, because the
 * total length must be known before the first child can be aligned. It overwrites the anchors,
 * size and position of each child it places.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/RectSpace.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace tq {

namespace {

// Column (0 left, 1 centre, 2 right) and row (0 upper, 1 middle, 2 lower) of an anchor.
int Column(TextAnchor a) { return static_cast<int>(a) % 3; }
int Row(TextAnchor a) { return static_cast<int>(a) / 3; }

// Fraction of the free space placed before the content: 0, 0.5 or 1.
float Lead(int step) { return static_cast<float>(step) * 0.5f; }

} // namespace

glm::vec2 LayoutGroup::ChildSize(const GameObject& child, glm::vec2 ownSize, float scale, float innerCross) const {
  const auto& rt = *child.GetComponent<RectTransform>();
  glm::vec2 size = ownSize * (rt.anchorMax - rt.anchorMin) + rt.sizeDelta;
  const bool vertical = axis == LayoutAxis::Vertical;
  const int along = vertical ? 1 : 0, cross = vertical ? 0 : 1;
  const bool controlAlong = vertical ? childControlHeight : childControlWidth;
  const bool controlCross = vertical ? childControlWidth : childControlHeight;
  if (controlCross) size[cross] = std::max(innerCross, 0.0f);
  // Comes after the cross size because size.x goes into the measurement: a vertical group with
  // childControlWidth measures heights at the inner width, not at the child's previous one.
  if (controlAlong) size[along] = ContentSizeFitter::PreferredSizeOf(child, scale, size.x)[along];
  return size;
}

glm::vec2 LayoutGroup::PreferredSize(float scale) const {
  const bool vertical = axis == LayoutAxis::Vertical;
  const int along = vertical ? 1 : 0, cross = vertical ? 0 : 1;
  const Rect own = RectSpace::Of(GetGameObject()).local;
  const glm::vec2 pad(padding.left + padding.right, padding.top + padding.bottom);
  // Based on the group's current size, so a controlled cross size reproduces it: 200 wide with 20
  // of padding gives children 180, and the result is 200 again.
  const float innerCross = own.Size()[cross] - pad[cross];
  glm::vec2 total(0.0f);
  int count = 0;
  for (const auto& child : GetGameObject().Children()) {
    if (!child->ActiveSelf() || !child->GetComponent<RectTransform>()) continue;
    const glm::vec2 size = ChildSize(*child, own.Size(), scale, innerCross);
    total[along] += size[along];
    total[cross] = std::max(total[cross], size[cross]);
    ++count;
  }
  if (count > 1) total[along] += spacing * static_cast<float>(count - 1);
  return total + pad;
}

void LayoutGroup::Arrange(float scale) {
  const bool vertical = axis == LayoutAxis::Vertical;
  const int along = vertical ? 1 : 0, cross = vertical ? 0 : 1;
  const Rect own = RectSpace::Of(GetGameObject()).local;
  const glm::vec2 pad(padding.left + padding.right, padding.top + padding.bottom);
  const glm::vec2 inner = own.Size() - pad;

  const float innerCross = inner[cross];
  float totalAlong = 0.0f;
  int count = 0;
  for (const auto& child : GetGameObject().Children()) {
    if (!child->ActiveSelf() || !child->GetComponent<RectTransform>()) continue;
    totalAlong += ChildSize(*child, own.Size(), scale, innerCross)[along];
    ++count;
  }
  if (count > 1) totalAlong += spacing * static_cast<float>(count - 1);

  // Distances are measured from the top-left corner: x to the right, y downwards.
  const int alongStep = vertical ? Row(childAlignment) : Column(childAlignment);
  const int crossStep = vertical ? Column(childAlignment) : Row(childAlignment);
  const glm::vec2 start(padding.left, padding.top);
  // Children longer than the inner space start at the leading padding and run over the far end.
  // With 100 inside, 60 used and a middle alignment, the block starts 40 * 0.5 = 20 further on.
  float cursor = start[along] + std::max(inner[along] - totalAlong, 0.0f) * Lead(alongStep);

  for (const auto& child : GetGameObject().Children()) {
    if (!child->ActiveSelf()) continue;
    auto* rt = child->GetComponent<RectTransform>();
    if (!rt) continue;
    const glm::vec2 size = ChildSize(*child, own.Size(), scale, innerCross);
    glm::vec2 corner;
    corner[along] = cursor;
    corner[cross] = start[cross] + (inner[cross] - size[cross]) * Lead(crossStep);
    cursor += size[along] + spacing;

    // With both anchors on one point, the size no longer depends on the group's, so the next
    // ChildSize call reads back the sizeDelta stored here.
    rt->anchorMin = rt->anchorMax = glm::vec2(0.0f, 1.0f);
    rt->sizeDelta = size;
    // Turns the y-down corner into a y-up pivot position: corner (10, 20), size (100, 40) and a
    // centred pivot give (60, -40).
    rt->anchoredPosition = {corner.x + rt->pivot.x * size.x, -corner.y - (1.0f - rt->pivot.y) * size.y};
  }
}

void LayoutGroup::Reflect(TypeRegistry& r) {
  r.Register<LayoutGroup, Behaviour>("LayoutGroup")
      .Field("axis", &LayoutGroup::axis)
      .Field("padding", &LayoutGroup::padding)
      .Field("spacing", &LayoutGroup::spacing)
      .Field("childAlignment", &LayoutGroup::childAlignment)
      .Field("childControlWidth", &LayoutGroup::childControlWidth)
      .Field("childControlHeight", &LayoutGroup::childControlHeight);
}

} // namespace tq
