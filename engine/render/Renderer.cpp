/*
 * Works out which material and bounds a renderer is drawn with. Shared materials live in
 * `materials`; GetMaterials makes this renderer's own copies of them, after which DrawnMaterial
 * prefers the copies. m_instances owns those copies and m_instancePointers mirrors it slot for
 * slot. WorldSphere turns LocalBounds into the sphere RenderSystem culls with.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Transform.h"
#include "engine/reflect/TypeRegistry.h"

#include <algorithm>
#include <glm/geometric.hpp>

namespace tq {

const Material& Renderer::DefaultMaterial() {
  static const Material material = [] {
    Material m("Lit");
    m.name = "Default-Material";
    m.SetColor("_Color", Color(0.7f, 0.7f, 0.7f));
    return m;
  }();
  return material;
}

Material* Renderer::SharedMaterial(size_t slot) const {
  return slot < materials.size() ? materials[slot].Get() : nullptr;
}

// Grows the list when needed, leaving the slots between empty. If the slot already has an
// instance, a fresh copy replaces it, so a pointer fetched earlier for that slot must be fetched
// again.
void Renderer::SetSharedMaterial(size_t slot, std::shared_ptr<Material> material) {
  if (slot >= materials.size()) materials.resize(slot + 1);
  materials[slot].name = material ? material->name : std::string();
  materials[slot].asset = std::move(material);
  if (slot < m_instances.size()) {
    const Material& source = materials[slot].asset ? *materials[slot].asset : DefaultMaterial();
    m_instances[slot] = std::make_shared<Material>(source);
    m_instances[slot]->name = source.name + " (Instance)";
    m_instancePointers[slot] = m_instances[slot].get();
  }
}

const std::vector<Material*>& Renderer::GetMaterials() {
  // At least one slot, so a renderer left without materials can still be highlighted.
  const size_t wanted = std::max<size_t>(materials.size(), 1);
  // Copies are made only for slots that lack one, so changes to existing instances survive
  // repeated calls.
  while (m_instances.size() < wanted) {
    const Material* shared = SharedMaterial(m_instances.size());
    const Material& source = shared ? *shared : DefaultMaterial();
    auto instance = std::make_shared<Material>(source);
    instance->name = source.name + " (Instance)";
    m_instancePointers.push_back(instance.get());
    m_instances.push_back(std::move(instance));
  }
  return m_instancePointers;
}

Material* Renderer::GetMaterial() {
  const auto& all = GetMaterials();
  return all.empty() ? nullptr : all.front();
}

// Looks for the instance, then the shared material, then the default, so a negative, missing or
// empty slot still draws.
const Material& Renderer::DrawnMaterial(int slot) const {
  if (slot < 0) return DefaultMaterial();
  const auto index = static_cast<size_t>(slot);
  if (index < m_instances.size()) return *m_instances[index];
  if (const Material* shared = SharedMaterial(index)) return *shared;
  return DefaultMaterial();
}

Bounds Renderer::LocalBounds() {
  auto mesh = DrawnMesh();
  if (!mesh) return {};
  if (const SkinPose* skin = DrawnSkin()) return skin->bounds;
  // Computed again only when the mesh or its revision changes.
  if (mesh.get() != m_boundsMesh || mesh->Revision() != m_boundsRevision) {
    m_bounds = mesh->ComputeBounds();
    m_boundsMesh = mesh.get();
    m_boundsRevision = mesh->Revision();
  }
  return m_bounds;
}

void Renderer::WorldSphere(glm::vec3& centre, float& radius) {
  const Bounds local = LocalBounds();
  const glm::mat4& m = GetTransform().LocalToWorld();
  centre = glm::vec3(m * glm::vec4(local.Center(), 1.0f));
  // The longest axis is used, so the sphere still covers the box under uneven scale: with scale
  // (1, 2, 3) and extents of length 1 the radius is 3.
  const float scale =
      std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
  radius = glm::length(local.Extents()) * scale;
}

void Renderer::Reflect(TypeRegistry& registry) {
  registry.Register<Renderer, Behaviour>("Renderer")
      .Field("materials", &Renderer::materials)
      .Field("castShadows", &Renderer::castShadows)
      .Field("receiveShadows", &Renderer::receiveShadows);
}

} // namespace tq
