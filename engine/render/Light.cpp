/*
 * Takes the light's direction from its object's transform on each call, with no copy kept here,
 * and registers the light's public fields under string names.
 */
#include "engine/render/Light.h"

#include "engine/core/Transform.h"
#include "engine/reflect/TypeRegistry.h"

namespace tq {

glm::vec3 Light::Direction() const { return GetTransform().Forward(); }

void Light::Reflect(TypeRegistry& registry) {
  registry.Register<Light, Behaviour>("Light")
      .Field("color", &Light::color)
      .Field("intensity", &Light::intensity)
      .Field("shadows", &Light::shadows)
      .Field("shadowStrength", &Light::shadowStrength)
      .Field("shadowDistance", &Light::shadowDistance)
      .Field("shadowBias", &Light::shadowBias);
}

} // namespace tq
