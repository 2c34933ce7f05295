/*
 * Converts one pointer's position into two virtual axes and moves the knob to match. The first
 * pointer down owns the stick until its own Up or a disable, and events from others are ignored
 * meanwhile. Follow and Reset both go through Publish, which keeps the stored value and the axes
 * in step.
 */
#include "engine/ui/OnScreenJoystick.h"

#include "engine/core/GameObject.h"
#include "engine/input/VirtualInput.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/RectSpace.h"

#include <glm/geometric.hpp>

namespace tq {

bool OnScreenJoystick::HandlesPointer(PointerEventKind kind) const {
  return kind == PointerEventKind::Down || kind == PointerEventKind::Drag || kind == PointerEventKind::Up;
}

void OnScreenJoystick::Awake() {
  if (RectTransform* k = knob.Get()) {
    m_knobRest = k->anchoredPosition;
    m_restKnown = true;
  }
}

void OnScreenJoystick::OnPointerDown(const PointerEvent& e) {
  if (m_held) return;
  m_held = true;
  m_pointer = e.pointerId;
  Follow(e.position);
}

void OnScreenJoystick::OnDrag(const PointerEvent& e) {
  if (m_held && e.pointerId == m_pointer) Follow(e.position);
}

void OnScreenJoystick::OnPointerUp(const PointerEvent& e) {
  if (m_held && e.pointerId == m_pointer) Reset();
}

void OnScreenJoystick::OnDisable() { Reset(); }

void OnScreenJoystick::Follow(glm::vec2 screen) {
  const RectSpace space = RectSpace::Of(GetGameObject());
  glm::vec2 offset = space.ToLocal(screen) - space.local.Center();
  // A zero or negative range becomes 1, which keeps the division below defined.
  const float range = movementRange > 0.0f ? movementRange : 1.0f;
  if (glm::length(offset) > range) offset = glm::normalize(offset) * range;
  if (RectTransform* k = knob.Get()) {
    // Covers a knob assigned after Awake ran: its rest position must be captured before the first
    // move.
    if (!m_restKnown) Awake();
    k->anchoredPosition = m_knobRest + offset;
  }
  // With a range of 50, a pointer 120 to the right is cut to (50, 0) and published as (1, 0).
  Publish(offset / range);
}

void OnScreenJoystick::Publish(glm::vec2 value) {
  m_value = value;
  VirtualInput::SetAxis(horizontalAxis, value.x);
  VirtualInput::SetAxis(verticalAxis, value.y);
}

void OnScreenJoystick::Reset() {
  // Disabling an untouched stick publishes nothing, so it does not overwrite axis values set
  // elsewhere.
  const bool wasMoved = m_held || m_value != glm::vec2(0.0f);
  m_held = false;
  if (RectTransform* k = knob.Get(); k && m_restKnown) k->anchoredPosition = m_knobRest;
  if (wasMoved) Publish(glm::vec2(0.0f));
}

void OnScreenJoystick::Reflect(TypeRegistry& r) {
  r.Register<OnScreenJoystick, Behaviour>("OnScreenJoystick")
      .Field("horizontalAxis", &OnScreenJoystick::horizontalAxis)
      .Field("verticalAxis", &OnScreenJoystick::verticalAxis)
      .Field("knob", &OnScreenJoystick::knob)
      .Field("movementRange", &OnScreenJoystick::movementRange);
}

} // namespace tq
