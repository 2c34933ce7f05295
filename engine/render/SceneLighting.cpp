/*
 * Copies a scene's ambient and sky colours into the global RenderSettings on enabling and resets
 * those settings on disabling.
 */
#include "engine/render/SceneLighting.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RenderSettings.h"

namespace tq {

void SceneLighting::Apply() {
  RenderSettings::SetAmbient(ambientSky, ambientGround);
  RenderSettings::SetSky(skyZenith, skyHorizon);
}

void SceneLighting::OnEnable() { Apply(); }

// The values found at OnEnable are not kept: with two enabled at once, disabling either resets the
// settings for both.
void SceneLighting::OnDisable() { RenderSettings::Reset(); }

void SceneLighting::Reflect(TypeRegistry& registry) {
  registry.Register<SceneLighting, Behaviour>("SceneLighting")
      .Field("ambientSky", &SceneLighting::ambientSky)
      .Field("ambientGround", &SceneLighting::ambientGround)
      .Field("skyZenith", &SceneLighting::skyZenith)
      .Field("skyHorizon", &SceneLighting::skyHorizon)
      .Op("Apply", &SceneLighting::Apply);
}

} // namespace tq
