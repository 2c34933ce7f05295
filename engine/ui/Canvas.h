#pragma once
// The root of a UI tree, drawn over the 3D scene and filling the screen.
//
// Layout works in canvas units. With ScaleWithScreenSize (the default) the canvas is laid out
// for `referenceResolution` (1920 x 1080) and scaled to the screen by
//   scale = 2 ^ lerp(log2(width / ref.x), log2(height / ref.y), matchWidthOrHeight)
// so 0 follows the width, 1 the height and 0.5 (the default) takes the geometric mean of both;
// at 1280 x 720 the scale is 2/3. ConstantPixelSize uses `scaleFactor` as it is.
// Canvases draw in ascending `sortingOrder` (equal orders in scene order); a higher one is drawn
// over and receives pointers before a lower one. A canvas below another canvas is part of its
// parent's tree: its sorting order and scaling are not used.

#include "engine/core/Behaviour.h"

#include <glm/vec2.hpp>

namespace tq {

class GameObject;

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class TypeRegistry;

class Canvas final : public Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(TypeRegistry& registry);

  int sortingOrder = 0;
  CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
  glm::vec2 referenceResolution{1920.0f, 1080.0f};
  float matchWidthOrHeight = 0.5f;
  float scaleFactor = 1.0f; ///< pixels per canvas unit with ConstantPixelSize

  /// Screen pixels per canvas unit for the current screen size.
  float ScaleFactor() const;
  /// The scale for a screen of `width` x `height` pixels.
  float ScaleFactorFor(int width, int height) const;
  /// Sets the drawing order among canvases (scene event lists use it).
  void SetSortingOrder(int order) { sortingOrder = order; }

  /// True when no ancestor of this canvas's object carries a Canvas.
  bool IsRoot() const;
  /// The topmost canvas on `object` or its ancestors, or nullptr.
  static Canvas* RootOf(const GameObject& object);
};

} // namespace tq
