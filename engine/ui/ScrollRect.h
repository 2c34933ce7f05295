#pragma once
// A scroll view: the `content` rectangle moves inside the `viewport` (this object's rectangle
// when none is set) when dragged or scrolled with the wheel, and is kept from leaving it
// (content larger than the viewport always covers it; smaller content stays inside it).
// Everything below the viewport is clipped to it, for drawing and for pointers. After a drag
// the content glides on and slows by `decelerationRate` per second when `inertia` is on. All
// motion uses real time, so it keeps working while the game is paused.
//
// Normalised positions run 0..1: horizontally 0 shows the left end, vertically 0 the bottom.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"

#include <glm/vec2.hpp>

namespace tq {

class TypeRegistry;

class ScrollRect final : public Behaviour, public PointerHandler {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(TypeRegistry& registry);

  Ref<RectTransform> content;
  Ref<RectTransform> viewport;
  bool horizontal = true;
  bool vertical = true;
  bool inertia = true;
  float decelerationRate = 0.135f; ///< speed kept after one second of gliding, 0..1
  float scrollSensitivity = 20.0f; ///< canvas units per wheel step

  /// The rectangle the content is shown in (viewport, else this object's), or nullptr.
  RectTransform* Viewport() const;
  glm::vec2 NormalizedPosition() const;
  void SetNormalizedPosition(glm::vec2 position);
  float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
  float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
  void SetHorizontalNormalizedPosition(float x);
  void SetVerticalNormalizedPosition(float y);
  /// Gliding speed, canvas units per second.
  glm::vec2 Velocity() const { return m_velocity; }
  /// Stops gliding at once.
  void StopMovement() { m_velocity = glm::vec2(0.0f); }
  bool IsDragging() const { return m_dragging; }

  /// Glides and keeps the content inside; the UI system calls it once per frame with real time.
  void UpdateScroll(float unscaledDelta);

  bool HandlesPointer(PointerEventKind kind) const override;
  void OnBeginDrag(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnEndDrag(const PointerEvent& e) override;
  void OnScroll(const PointerEvent& e) override;
  void OnDisable() override;

private:
  /// Moves the content by `delta` canvas units of its parent, on the enabled axes.
  void MoveContent(glm::vec2 delta);
  /// How far the content must move (parent units) to sit properly in the viewport.
  glm::vec2 ClampOffset() const;
  glm::vec2 ParentUnitsPerPixel() const;
  void Clamp();

  bool m_dragging = false;
  int m_dragPointer = 0;
  glm::vec2 m_dragStartPointer{0.0f};
  glm::vec2 m_dragStartContent{0.0f};
  glm::vec2 m_velocity{0.0f};
  glm::vec2 m_previousContent{0.0f};
};

} // namespace tq
