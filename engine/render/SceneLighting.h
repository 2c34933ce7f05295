#pragma once
// The ambient light and sky of a scene, given in the scene file instead of code: while enabled it
// sets RenderSettings; disabled (or its scene unloaded) it puts the defaults back so the next
// scene does not inherit this one's mood.
//   {"type": "SceneLighting", "ambientSky": [0.5, 0.45, 0.4], "ambientGround": [0.2, 0.18, 0.16]}

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"

namespace tq {

class TypeRegistry;

class SceneLighting final : public Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(TypeRegistry& registry);

  /// Ambient light on surfaces facing up and facing down (blended between by the normal).
  Color ambientSky{0.42f, 0.45f, 0.52f};
  Color ambientGround{0.22f, 0.20f, 0.18f};
  /// Sky gradient behind cameras that clear to the skybox: straight up and at the horizon.
  Color skyZenith{0.28f, 0.45f, 0.72f};
  Color skyHorizon{0.72f, 0.80f, 0.88f};

  /// Writes the fields to RenderSettings again (after changing them at run time).
  void Apply();

  void OnEnable() override;
  void OnDisable() override;
};

} // namespace tq
