#pragma once
// An on-screen stick: a finger (or the mouse) pressed on it drags the `knob` up to
// `movementRange` canvas units from the centre of this object's rectangle, and the deflection,
// -1..1 per axis and at most 1 in length, is fed to the named virtual axes each time it moves.
// Only the pointer that started on the stick drives it; other fingers landing on it are
// ignored until it is let go. Released, disabled or deactivated, the knob returns to its rest
// position and both axes read 0.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"

#include <glm/vec2.hpp>
#include <string>

namespace tq {

class TypeRegistry;

class OnScreenJoystick final : public Behaviour, public PointerHandler {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(TypeRegistry& registry);

  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";
  Ref<RectTransform> knob;      ///< moved with the finger; its configured position is its rest
  float movementRange = 100.0f; ///< canvas units from the centre for a full deflection

  /// The current deflection, -1..1 per axis.
  glm::vec2 Value() const { return m_value; }
  /// True while a pointer drives the stick.
  bool IsHeld() const { return m_held; }
  /// The id of the pointer driving it (meaningful while held).
  int DrivingPointer() const { return m_pointer; }

  bool HandlesPointer(PointerEventKind kind) const override;
  bool UsesDragThreshold() const override { return false; }
  void OnPointerDown(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void Awake() override;
  void OnDisable() override;

private:
  void Follow(glm::vec2 screen);
  void Publish(glm::vec2 value);
  void Reset();

  bool m_held = false;
  int m_pointer = 0;
  glm::vec2 m_value{0.0f};
  glm::vec2 m_knobRest{0.0f};
  bool m_restKnown = false;
};

} // namespace tq
