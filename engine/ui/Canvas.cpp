/*
 * Works out how many screen pixels a canvas unit covers and finds the canvas at the top of an
 * object's ancestor chain.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Screen.h"
#include "engine/reflect/TypeRegistry.h"

#include <algorithm>
#include <cmath>

namespace tq {

float Canvas::ScaleFactor() const { return ScaleFactorFor(Screen::Width(), Screen::Height()); }

float Canvas::ScaleFactorFor(int width, int height) const {
  if (scaleMode == CanvasScaleMode::ConstantPixelSize) return scaleFactor > 0.0f ? scaleFactor : 1.0f;
  // log2 needs positive ratios, so an unset reference or an empty screen gives a neutral scale of
  // 1.
  if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || width <= 0 || height <= 0) return 1.0f;
  // Blending in log space keeps the result symmetric: a screen twice as wide and half as high
  // as the reference gives 1 at a match of 0.5.
  const float logWidth = std::log2(static_cast<float>(width) / referenceResolution.x);
  const float logHeight = std::log2(static_cast<float>(height) / referenceResolution.y);
  const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  // For 3840 x 1080 against 1920 x 1080 the logs are 1 and 0; a match of 0.5 gives 2^0.5, about
  // 1.41.
  return std::exp2(logWidth + (logHeight - logWidth) * match);
}

bool Canvas::IsRoot() const {
  // Starts at the parent, so this canvas does not count itself. Enabled state is not looked at.
  for (const GameObject* p = GetGameObject().Parent(); p; p = p->Parent())
    if (p->GetComponent<Canvas>()) return false;
  return true;
}

Canvas* Canvas::RootOf(const GameObject& object) {
  Canvas* found = nullptr;
  // Walks on to the root and overwrites earlier finds, so the last canvas met, the topmost, wins.
  for (const GameObject* o = &object; o; o = o->Parent())
    if (auto* c = o->GetComponent<Canvas>()) found = c;
  return found;
}

void Canvas::Reflect(TypeRegistry& r) {
  r.Register<Canvas, Behaviour>("Canvas")
      .Field("sortingOrder", &Canvas::sortingOrder)
      .Field("scaleMode", &Canvas::scaleMode)
      .Field("referenceResolution", &Canvas::referenceResolution)
      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .Field("scaleFactor", &Canvas::scaleFactor)
      .Op("SetSortingOrder", &Canvas::SetSortingOrder);
}

} // namespace tq
