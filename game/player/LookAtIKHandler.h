#pragma once
// Fades the head look-at in while the camera stands beside or behind the character (75 degrees
// or more from straight ahead, with the default view angle) and out while it is in front; a full
// fade takes half a second. Runs every frame on its own.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace tq {
class Camera;
class LookAtIK;
class TypeRegistry;
} // namespace tq

class LookAtIKHandler final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  tq::Ref<tq::Camera> camera; ///< the camera whose position is watched
  float viewAngle = 150.0f;   ///< full opening of the cone in front, degrees
  tq::Ref<tq::LookAtIK> LIK;  ///< the look-at solver on this object, found at start
  bool look = false;          ///< fading in
  float w = 0.0f;             ///< current weight

  /// The per-frame step.
  void Handler();

  void Start() override;
  void Update() override { Handler(); }
};
