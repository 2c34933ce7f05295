#pragma once
// The lift crane: the stick "CraneHorizontal" turns the Handle towards up to 15 degrees about its
// vertical axis, "CraneVertical" tilts the Clinder towards up to 30 degrees about its horizontal
// axis. The deflection sets the target angle; a released stick leaves the part where it is.
// Besides the on-screen stick, J/L turn and K/I lower and raise (bound when the crane is created).

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/input/Key.h"

#include <string_view>

namespace tq {
class Transform;
class TypeRegistry;
} // namespace tq

class CraneCont final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  static constexpr std::string_view kHorizontalAxis = "CraneHorizontal";
  static constexpr std::string_view kVerticalAxis = "CraneVertical";
  static constexpr float kTiltDegrees = -30.0f; ///< Clinder's X angle at full "CraneVertical"
  static constexpr float kTurnDegrees = 15.0f;  ///< Handle's Y angle at full "CraneHorizontal"
  static constexpr tq::Key kTurnLeft = tq::Key::J, kTurnRight = tq::Key::L;
  static constexpr tq::Key kLower = tq::Key::K, kRaise = tq::Key::I;

  float Horizontal = 0.0f;        ///< last "CraneHorizontal", -1..1
  float Vertical = 0.0f;          ///< last "CraneVertical", -1..1
  tq::Ref<tq::Transform> Handle;  ///< turns about its vertical axis
  tq::Ref<tq::Transform> Clinder; ///< tilts about its horizontal axis

  void Awake() override;
  void Update() override;
};
