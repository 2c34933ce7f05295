/*
 * Builds an object's mesh from its model and builder parts when first asked for, and keeps it
 * until it is replaced or Rebuild clears it. The full and the coarse mesh both come from
 * BuildMeshSource but are cached apart, and m_replaced withholds the coarse one once code sets or
 * copies the mesh. Changes to the fields after a build go unseen until Rebuild.
 */
#include "engine/render/MeshFilter.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/MeshBuilder.h"

#include <glm/mat4x4.hpp>

namespace tq {

std::shared_ptr<Mesh> BuildMeshSource(const AssetRef<Model>& model, const std::vector<ShapeRecipe>& shapes,
                                      const std::string& name) {
  const bool hasModel = model && model.Get()->mesh;
  if (hasModel && shapes.empty()) return model.Get()->mesh;
  if (!hasModel) return shapes.empty() ? nullptr : ShapeRecipe::BuildShared(shapes, name);
  // The model's mesh is shared with its other users, so the parts are added to a copy.
  auto mesh = std::make_shared<Mesh>(*model.Get()->mesh);
  Mesh extra = ShapeRecipe::BuildAll(shapes, name);
  MeshBuilder::Append(*mesh, extra, glm::mat4(1.0f), -1);
  return mesh;
}

const std::shared_ptr<Mesh>& CoarseMeshSource::Get(const AssetRef<Model>& model, const std::vector<ShapeRecipe>& shapes,
                                                   const std::string& name) {
  if (!m_built) {
    // A flag marks the build as done, because a null mesh is a valid result and would otherwise be
    // built again on each call.
    m_built = true;
    std::vector<ShapeRecipe> coarse;
    coarse.reserve(shapes.size());
    for (const ShapeRecipe& part : shapes) coarse.push_back(part.Coarser());
    m_mesh = BuildMeshSource(model, coarse, name);
  }
  return m_mesh;
}

const std::shared_ptr<Mesh>& MeshFilter::SharedMesh() {
  if (!m_built) {
    m_built = true;
    m_mesh = BuildMeshSource(model, shapes, GetGameObject().Name());
  }
  return m_mesh;
}

void MeshFilter::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
  m_mesh = std::move(mesh);
  m_built = true;
  // The caller may still hold this mesh, so a later GetMesh has to copy it first.
  m_ownCopy = false;
  m_replaced = true;
}

Mesh& MeshFilter::GetMesh() {
  SharedMesh();
  if (!m_ownCopy) {
    m_mesh = m_mesh ? std::make_shared<Mesh>(*m_mesh) : std::make_shared<Mesh>(GetGameObject().Name());
    m_ownCopy = true;
    // Whoever asks for an own copy changes it; a shadow built from the parts would no longer match.
    m_replaced = true;
  }
  return *m_mesh;
}

void MeshFilter::Rebuild() {
  m_mesh.reset();
  m_coarse.Reset();
  m_built = false;
  m_ownCopy = false;
  m_replaced = false;
}

const std::shared_ptr<Mesh>& MeshFilter::CoarseMesh() {
  // The return is by reference, so the null result needs an object that outlives the call.
  static const std::shared_ptr<Mesh> none;
  return m_replaced ? none : m_coarse.Get(model, shapes, GetGameObject().Name());
}

void MeshFilter::Reflect(TypeRegistry& registry) {
  registry.Register<MeshFilter, Component>("MeshFilter")
      .Field("model", &MeshFilter::model)
      .CheckedListField("shapes", &MeshFilter::shapes)
      .Field("coarseShadow", &MeshFilter::coarseShadow)
      .Field("lodScreenHeight", &MeshFilter::lodScreenHeight);
}

} // namespace tq
