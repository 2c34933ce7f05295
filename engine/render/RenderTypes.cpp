#include "engine/render/RenderTypes.h"

#include "engine/io/Resources.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/BlendShapeRecipe.h"
#include "engine/render/Camera.h"
#include "engine/render/ChaseCamera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Model.h"
#include "engine/render/OutlineEffect.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ShapeRecipe.h"
#include "engine/render/SkinnedMeshRenderer.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace tq {
namespace {

// A field whose records are checked as a whole once read, so a bad size fails the scene load
// with its JSON path rather than building an empty mesh later.
template <typename Owner, typename Spec>
void CheckedListField(TypeInfo& info, std::string name, std::vector<Spec> Owner::*member) {
  info.fields.push_back({std::move(name), [member](void* instance, const nlohmann::json& v, LoadContext& ctx) -> Result<void> {
                           std::vector<Spec> items;
                           if (auto r = FieldCodec<std::vector<Spec>>::Read(items, v, ctx); !r) return r;
                           for (size_t i = 0; i < items.size(); ++i)
                             if (auto r = items[i].Validate(); !r) return codec::AtIndex(i, r.ErrorMessage());
                           static_cast<Owner*>(instance)->*member = std::move(items);
                           return {};
                         }});
}

void RegisterRecords(TypeRegistry& registry) {
  registry.RegisterEnum<ShapeKind>("ShapeKind", {{"box", 0}, {"bevelledBox", 1}, {"cylinder", 2}, {"tube", 3},
                                                 {"torus", 4}, {"sphere", 5}, {"capsule", 6}, {"plane", 7},
                                                 {"extrude", 8}, {"lathe", 9}});
  registry.RegisterRecord<ShapeRecipe>("ShapeRecipe")
      .Field("shape", &ShapeRecipe::shape)
      .Field("size", &ShapeRecipe::size)
      .Field("radius", &ShapeRecipe::radius)
      .Field("innerRadius", &ShapeRecipe::innerRadius)
      .Field("minorRadius", &ShapeRecipe::minorRadius)
      .Field("height", &ShapeRecipe::height)
      .Field("bevel", &ShapeRecipe::bevel)
      .Field("bevelSegments", &ShapeRecipe::bevelSegments)
      .Field("depth", &ShapeRecipe::depth)
      .Field("segments", &ShapeRecipe::segments)
      .Field("rings", &ShapeRecipe::rings)
      .Field("subdivisions", &ShapeRecipe::subdivisions)
      .Field("capped", &ShapeRecipe::capped)
      .Field("smoothAngle", &ShapeRecipe::smoothAngle)
      .Field("points", &ShapeRecipe::points)
      .Field("position", &ShapeRecipe::position)
      .Field("rotation", &ShapeRecipe::rotation)
      .Field("scale", &ShapeRecipe::scale)
      .Field("slot", &ShapeRecipe::slot)
      .Field("color", &ShapeRecipe::color);
  registry.RegisterRecord<BlendShapeRecipe>("BlendShapeRecipe")
      .Field("name", &BlendShapeRecipe::name)
      .Field("center", &BlendShapeRecipe::center)
      .Field("radius", &BlendShapeRecipe::radius)
      .Field("offset", &BlendShapeRecipe::offset);
  registry.RegisterEnum<CameraClearFlags>("CameraClearFlags",
                                          {{"Skybox", 0}, {"SolidColor", 1}, {"Depth", 2}, {"Nothing", 3}});
  registry.RegisterEnum<LightShadows>("LightShadows", {{"None", 0}, {"Hard", 1}, {"Soft", 2}});
  registry.RegisterEnum<ParticleSimulationSpace>("ParticleSimulationSpace", {{"Local", 0}, {"World", 1}});
}

void RegisterRenderers(TypeRegistry& registry) {
  auto filter = registry.Register<MeshFilter, Component>("MeshFilter").Field("model", &MeshFilter::model);
  CheckedListField(filter.Info(), "shapes", &MeshFilter::shapes);

  registry.Register<Renderer, Behaviour>("Renderer")
      .Field("materials", &Renderer::materials)
      .Field("castShadows", &Renderer::castShadows)
      .Field("receiveShadows", &Renderer::receiveShadows);
  registry.Register<MeshRenderer, Renderer>("MeshRenderer");
  auto skinned = registry.Register<SkinnedMeshRenderer, Renderer>("SkinnedMeshRenderer")
                     .Field("model", &SkinnedMeshRenderer::model)
                     .Field("blendShapeWeights", &SkinnedMeshRenderer::blendShapeWeights);
  CheckedListField(skinned.Info(), "shapes", &SkinnedMeshRenderer::shapes);
  CheckedListField(skinned.Info(), "blendShapes", &SkinnedMeshRenderer::blendShapes);
}

void RegisterCamera(TypeRegistry& registry) {
  auto camera = registry.Register<Camera, Behaviour>("Camera")
                    .Field("fieldOfView", &Camera::fieldOfView)
                    .Field("nearClipPlane", &Camera::nearClipPlane)
                    .Field("farClipPlane", &Camera::farClipPlane)
                    .Field("orthographic", &Camera::orthographic)
                    .Field("orthographicSize", &Camera::orthographicSize)
                    .Field("layerCullSpherical", &Camera::layerCullSpherical)
                    .Field("depthTextureMode", &Camera::depthTextureMode)
                    .Field("cullingMask", &Camera::cullingMask)
                    .Field("clearFlags", &Camera::clearFlags)
                    .Field("backgroundColor", &Camera::backgroundColor)
                    .Field("depth", &Camera::depth)
                    .Field("rect", &Camera::rect);
  registry.Register<ChaseCamera, Behaviour>("ChaseCamera")
      .Field("target", &ChaseCamera::target)
      .Field("distance", &ChaseCamera::distance)
      .Field("height", &ChaseCamera::height)
      .Field("lookHeight", &ChaseCamera::lookHeight)
      .Field("followSpeed", &ChaseCamera::followSpeed)
      .Op("Snap", &ChaseCamera::Snap);
  // Up to 32 distances, one per layer; missing entries are 0 (the far plane).
  camera.Info().fields.push_back(
      {"layerCullDistances", [](void* instance, const nlohmann::json& v, LoadContext& ctx) -> Result<void> {
         std::vector<float> values;
         if (auto r = FieldCodec<std::vector<float>>::Read(values, v, ctx); !r) return r;
         if (values.size() > static_cast<size_t>(Camera::kLayerCount))
           return Error{fmt::format("expected at most {} distances (one per layer), got {}", Camera::kLayerCount, values.size())};
         std::array<float, Camera::kLayerCount> table{};
         for (size_t i = 0; i < values.size(); ++i) {
           if (!(values[i] >= 0.0f)) return codec::AtIndex(i, "a cull distance is 0 (the far plane) or more metres");
           table[i] = values[i];
         }
         static_cast<Camera*>(instance)->layerCullDistances = table;
         return {};
       }});
}

void RegisterEffects(TypeRegistry& registry) {
  registry.Register<Light, Behaviour>("Light")
      .Field("color", &Light::color)
      .Field("intensity", &Light::intensity)
      .Field("shadows", &Light::shadows)
      .Field("shadowStrength", &Light::shadowStrength)
      .Field("shadowDistance", &Light::shadowDistance)
      .Field("shadowBias", &Light::shadowBias);
  registry.Register<OutlineEffect, Behaviour>("OutlineEffect")
      .Field("outlineColor", &OutlineEffect::outlineColor)
      .Field("outlineWidth", &OutlineEffect::outlineWidth);
  registry.Register<ParticleSystem, Behaviour>("ParticleSystem")
      .Field("playOnAwake", &ParticleSystem::playOnAwake)
      .Field("looping", &ParticleSystem::looping)
      .Field("duration", &ParticleSystem::duration)
      .Field("emissionRate", &ParticleSystem::emissionRate)
      .Field("startLifetime", &ParticleSystem::startLifetime)
      .Field("startSpeed", &ParticleSystem::startSpeed)
      .Field("startSize", &ParticleSystem::startSize)
      .Field("endSize", &ParticleSystem::endSize)
      .Field("startColor", &ParticleSystem::startColor)
      .Field("gravityModifier", &ParticleSystem::gravityModifier)
      .Field("drag", &ParticleSystem::drag)
      .Field("shapeRadius", &ParticleSystem::shapeRadius)
      .Field("coneAngle", &ParticleSystem::coneAngle)
      .Field("maxParticles", &ParticleSystem::maxParticles)
      .Field("simulationSpace", &ParticleSystem::simulationSpace)
      .Op("Play", &ParticleSystem::Play)
      .Op("Stop", &ParticleSystem::Stop)
      .Op("Clear", &ParticleSystem::Clear)
      .Op("Emit", &ParticleSystem::Emit);
}

} // namespace

void RegisterRenderTypes() {
  TypeRegistry& registry = TypeRegistry::Get();
  if (registry.Find("MeshRenderer")) return;
  RegisterRecords(registry);
  RegisterRenderers(registry);
  RegisterCamera(registry);
  RegisterEffects(registry);
  Resources::RegisterLoader<Material>(&Material::LoadFromContent);
  Resources::RegisterLoader<Model>(&Model::LoadFromContent);
}

} // namespace tq
