/*
 * Folds the colour multipliers into one final colour and filters quads on their way into the draw
 * list. Emit tests the quad's own alpha, so the colour must be set on the quad before the call.
 */
#include "engine/ui/Graphic.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Rect.h"

#include <algorithm>

namespace tq {

Color Graphic::DrawColor(float groupAlpha) const {
  const float a = color.a * m_tint.a * std::clamp(m_rendererAlpha, 0.0f, 1.0f) * groupAlpha;
  return {color.r * m_tint.r, color.g * m_tint.g, color.b * m_tint.b, std::clamp(a, 0.0f, 1.0f)};
}

bool Graphic::Raycast(glm::vec2 screenPoint, const Rect& screenRect) const { return screenRect.Contains(screenPoint); }

void Graphic::Emit(const GraphicDrawContext& context, Quad2D quad) {
  if (!context.list || quad.color.a <= 0.0f) return;
  if (quad.max.x <= quad.min.x || quad.max.y <= quad.min.y) return;
  const glm::vec4& c = context.clip;
  if (c.z > c.x && c.w > c.y) {
    // Wholly clipped quads are dropped here rather than sent to the renderer.
    if (quad.max.x <= c.x || quad.min.x >= c.z || quad.max.y <= c.y || quad.min.y >= c.w) return;
    // A partly clipped quad keeps its full corners and texture coordinates; the clip rectangle
    // travels with it instead.
    quad.clip = c;
  }
  context.list->Add(quad);
}

void Graphic::Reflect(TypeRegistry& r) {
  r.Register<Graphic, Behaviour>("Graphic")
      .Field("color", &Graphic::color)
      .Field("raycastTarget", &Graphic::raycastTarget)
      .Op("SetRaycastTarget", &Graphic::SetRaycastTarget);
}

} // namespace tq
