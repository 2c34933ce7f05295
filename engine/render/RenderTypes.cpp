/*
 * Tells the type registry which render enums, records and components exist, and tells Resources
 * how to load materials and models. RegisterRenderTypes is the entry point: it checks whether the
 * work was done already, registers the enums and records through RegisterRecords, then lets the
 * components reflect themselves, and ends with the two asset loaders.
 */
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
#include "engine/render/SceneLighting.h"
#include "engine/render/ShapeRecipe.h"
#include "engine/render/SkinnedMeshRenderer.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace tq {
namespace {

// Each record field pairs a registered name with a member pointer. The name is a string of its
// own, so renaming the C++ member leaves it unchanged, and a member left out of the chain is not
// registered here.
void RegisterRecords(TypeRegistry& registry) {
  // A shape kind missing from this table gets no name here, so a new one needs a row with a number
  // not yet used.
  registry.RegisterEnum<ShapeKind>("ShapeKind", {{"box", 0},
                                                 {"bevelledBox", 1},
                                                 {"cylinder", 2},
                                                 {"tube", 3},
                                                 {"torus", 4},
                                                 {"sphere", 5},
                                                 {"capsule", 6},
                                                 {"plane", 7},
                                                 {"extrude", 8},
                                                 {"lathe", 9}});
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
  // These names start with a capital while the shape kinds do not; the spelling given here is the
  // registered one.
  registry.RegisterEnum<CameraClearFlags>("CameraClearFlags",
                                          {{"Skybox", 0}, {"SolidColor", 1}, {"Depth", 2}, {"Nothing", 3}});
  registry.RegisterEnum<LightShadows>("LightShadows", {{"None", 0}, {"Hard", 1}, {"Soft", 2}});
  registry.RegisterEnum<ParticleSimulationSpace>("ParticleSimulationSpace", {{"Local", 0}, {"World", 1}});
}

} // namespace

void RegisterRenderTypes() {
  TypeRegistry& registry = TypeRegistry::Get();
  // MeshRenderer stands for the whole set: once it is found, a repeated call changes nothing. The
  // check works only while this string matches the name that component is registered under.
  if (registry.Find("MeshRenderer")) return;
  RegisterRecords(registry);
  MeshFilter::Reflect(registry);
  Renderer::Reflect(registry);
  MeshRenderer::Reflect(registry);
  SkinnedMeshRenderer::Reflect(registry);
  Camera::Reflect(registry);
  ChaseCamera::Reflect(registry);
  Light::Reflect(registry);
  SceneLighting::Reflect(registry);
  OutlineEffect::Reflect(registry);
  ParticleSystem::Reflect(registry);
  // These lines only hand over the load functions, one for each asset type; no asset is loaded
  // here.
  Resources::RegisterLoader<Material>(&Material::LoadFromContent);
  Resources::RegisterLoader<Model>(&Model::LoadFromContent);
}

} // namespace tq
