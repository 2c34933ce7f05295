#pragma once
// Sizes its object to what its content asks for, per axis: the object's LayoutGroup when it
// has one, else its graphic (a label's text, an image's sprite), else the box around its active
// children. Typical use: the content of a scroll list, with a vertical LayoutGroup, fitted
// vertically so the list is exactly as long as its items. Runs each frame before layout,
// innermost fitters first.

#include "engine/core/Behaviour.h"

#include <glm/vec2.hpp>

namespace tq {

class GameObject;

enum class FitMode { Unconstrained, PreferredSize };

class TypeRegistry;

class ContentSizeFitter final : public Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(TypeRegistry& registry);

  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;

  /// Resizes the object's RectTransform on the fitted axes; called by the UI system.
  void Fit();

  /// What `object` asks for, canvas units: its group, its graphic, else its children's box;
  /// text wraps at `width` units. `scale` is pixels per canvas unit.
  static glm::vec2 PreferredSizeOf(const GameObject& object, float scale, float width);
};

} // namespace tq
