#pragma once
// Scene-wide lighting the renderer reads each frame: the ambient light and the sky gradient drawn
// behind cameras that clear to the skybox.

#include "engine/core/Color.h"

namespace tq {

class RenderSettings {
public:
  /// Ambient light from above (surfaces facing up) and below (facing down); blended between.
  static Color AmbientSky();
  static Color AmbientGround();
  static void SetAmbient(Color sky, Color ground);
  /// Sky gradient: straight up and at the horizon.
  static Color SkyZenith();
  static Color SkyHorizon();
  static void SetSky(Color zenith, Color horizon);
  /// Back to the defaults (tests, scene switches that want a clean state).
  static void Reset();
};

} // namespace tq
