#pragma once
// A directional light (sun or workshop lamps): it shines along its object's Forward (+Z). The
// renderer uses the brightest enabled one; with shadows on it casts them from the renderers that
// cast shadows within `shadowDistance` of the camera.

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"

#include <glm/vec3.hpp>

namespace tq {

enum class LightShadows { None, Hard, Soft };

class TypeRegistry;

class Light final : public Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(TypeRegistry& registry);

  Color color = Color::White();
  /// Multiplies the colour; 1 = full.
  float intensity = 1.0f;
  LightShadows shadows = LightShadows::Soft;
  /// 0..1: how dark a full shadow is.
  float shadowStrength = 0.85f;
  /// Metres from the camera the shadow map covers.
  float shadowDistance = 15.0f;
  /// Depth bias of the shadow test, in shadow-map texels.
  float shadowBias = 1.5f;

  /// The direction the light travels, unit length (its Forward).
  glm::vec3 Direction() const;
};

} // namespace tq
