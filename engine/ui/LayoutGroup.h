#pragma once
// Lines up the active children of its object one after another, top to bottom (Vertical) or
// left to right (Horizontal), `spacing` apart inside `padding`: a list or a row.
//
// Children are pinned to the group's top-left corner and keep their own size, except that
// childControlWidth / childControlHeight make the group set that size: across the line it is
// the whole inner width (or height), along the line the child's preferred size (its text, its
// sprite, its own group). `childAlignment` places children across the line and the whole block
// along it when the group is larger than its children. Children without a RectTransform are
// left alone. Combine with a ContentSizeFitter to make the group as large as its children.

#include "engine/core/Behaviour.h"
#include "engine/ui/RectOffset.h"
#include "engine/ui/TextLayout.h"

#include <glm/vec2.hpp>

namespace tq {

enum class LayoutAxis { Horizontal, Vertical };

class TypeRegistry;

class LayoutGroup final : public Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(TypeRegistry& registry);

  LayoutAxis axis = LayoutAxis::Vertical;
  RectOffset padding;
  float spacing = 0.0f;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  bool childControlWidth = false;
  bool childControlHeight = false;

  /// The size that holds every active child with padding and spacing, canvas units; `scale` is
  /// the canvas's pixels per unit (for measuring text).
  glm::vec2 PreferredSize(float scale) const;
  /// Places the children; the UI system calls it each frame before drawing.
  void Arrange(float scale);

private:
  /// A child's size in the line; `ownSize` is this group's size, canvas units.
  glm::vec2 ChildSize(const GameObject& child, glm::vec2 ownSize, float scale, float innerCross) const;
};

} // namespace tq
