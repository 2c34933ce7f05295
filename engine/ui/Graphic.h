#pragma once
// Base of everything the UI draws (images, text): a colour, whether pointers can hit it, and how
// it turns itself into quads for its rectangle.
//
// Two multipliers sit on top of `color` without changing it: the tint a widget's transition puts
// on its target graphic (normal, highlighted, pressed, disabled) and an extra alpha (a switch
// showing or hiding its check mark). The canvas groups above multiply alpha in as well.

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/render/DrawList2D.h"
#include "engine/ui/Rect.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <optional>

namespace tq {

struct RectSpace;

/// Where a graphic draws to, and what the tree above it adds.
struct GraphicDrawContext {
  DrawList2D* list = nullptr;
  glm::vec4 clip{0.0f}; ///< min.x, min.y, max.x, max.y in pixels; zero size = none
  float alpha = 1.0f;   ///< the canvas groups' alpha
};

class TypeRegistry;

class Graphic : public Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(TypeRegistry& registry);

  Color color = Color::White();
  /// Whether pointers stop at this graphic (and reach the widgets it belongs to).
  bool raycastTarget = true;

  void SetColor(Color c) { color = c; }
  void SetRaycastTarget(bool on) { raycastTarget = on; }

  /// Tint multiplied into `color`; set by a widget's colour transition.
  void SetTransitionTint(Color tint) { m_tint = tint; }
  Color TransitionTint() const { return m_tint; }
  /// Alpha multiplied into `color`, 0..1; used by widgets that fade a part in or out.
  void SetRendererAlpha(float alpha) { m_rendererAlpha = alpha; }
  float RendererAlpha() const { return m_rendererAlpha; }

  /// The colour quads get: colour x tint, alpha also x renderer alpha x `groupAlpha`.
  Color DrawColor(float groupAlpha) const;
  /// Appends this graphic's quads for the rectangle of `space`. Called by the UI system.
  virtual void Populate(const RectSpace& space, const GraphicDrawContext& context) = 0;
  /// True when the screen point hits this graphic, given its screen rectangle.
  virtual bool Raycast(glm::vec2 screenPoint, const Rect& screenRect) const;
  /// The size the content asks for, canvas units, for layout; `scale` is pixels per unit and
  /// `width` the width available for wrapping. None when the graphic has no natural size.
  virtual std::optional<glm::vec2> PreferredSize(float scale, float width) {
    (void)scale, (void)width;
    return {};
  }

protected:
  /// Appends `quad` with the context's clip; drops it when invisible or wholly clipped away.
  static void Emit(const GraphicDrawContext& context, Quad2D quad);

private:
  Color m_tint = Color::White();
  float m_rendererAlpha = 1.0f;
};

} // namespace tq
