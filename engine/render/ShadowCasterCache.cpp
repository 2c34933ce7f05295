#include "engine/render/ShadowCasterCache.h"

#include <glm/geometric.hpp>

namespace tq {
namespace {

bool SameMesh(const std::weak_ptr<const Mesh>& known, const std::shared_ptr<const Mesh>& mesh) {
  return !known.owner_before(mesh) && !mesh.owner_before(known);
}

// The farthest any vertex lies from the mesh's origin, which bounds how far a vertex moves when
// the rotation and scale columns of its matrix change.
float Reach(const Mesh& mesh) {
  const Bounds b = mesh.ComputeBounds();
  return glm::length(glm::max(glm::abs(b.min), glm::abs(b.max)));
}

// True when no vertex of a mesh of `reach` moves by more than `tolerance` between `a` and `b`.
bool Near(const glm::mat4& a, const glm::mat4& b, float reach, float tolerance) {
  float linear = 0.0f;
  for (int c = 0; c < 3; ++c) linear += glm::length(glm::vec3(a[c] - b[c]));
  return linear * reach + glm::length(glm::vec3(a[3] - b[3])) <= tolerance;
}

} // namespace

void ShadowCasterCache::Begin(const glm::mat4& shadowViewProjection) {
  ++m_frame;
  if (shadowViewProjection != m_projection) {
    m_projection = shadowViewProjection;
    m_dirty = true;
  }
}

bool ShadowCasterCache::IsStill(std::uint64_t id, const std::shared_ptr<const Mesh>& mesh, const glm::mat4& model,
                                std::uint64_t castMask, std::uint64_t poseRevision) {
  auto [it, added] = m_records.try_emplace(id);
  Record& r = it->second;
  if (added) {
    r.mesh = mesh;
    r.meshRevision = mesh->Revision();
    r.reach = Reach(*mesh);
    r.castMask = castMask;
    r.poseRevision = poseRevision;
    r.model = model;
    r.lastFrame = m_frame;
    // Whatever a scene starts with, or whatever appears while the still map is drawn anyway, is
    // drawn into it now; anything else that appears (a person walking in, a tool taken out) waits
    // with the moving casters until it has settled, instead of costing a redraw of its own.
    r.inStillMap = m_dirty;
    r.stillFrames = r.inStillMap ? kSettleFrames : 0;
    return r.inStillMap;
  }
  r.lastFrame = m_frame;
  const bool sameMesh = SameMesh(r.mesh, mesh) && r.meshRevision == mesh->Revision();
  // Measured from where the caster was last seen moving, so a slow creep adds up until it shows.
  const bool same = sameMesh && r.castMask == castMask && r.poseRevision == poseRevision &&
                    Near(r.model, model, r.reach, kStillTolerance);
  if (!same) {
    if (!sameMesh) r.reach = Reach(*mesh);
    r.mesh = mesh;
    r.meshRevision = mesh->Revision();
    r.castMask = castMask;
    r.poseRevision = poseRevision;
    r.model = model;
    r.stillFrames = 0;
    if (r.inStillMap) {
      r.inStillMap = false;
      m_dirty = true;
    }
    return false;
  }
  // A settled caster waits for the still map to be drawn anyway before it joins, so things put
  // down one after another do not each cost a redraw; a long wait ends in one of its own.
  if (!r.inStillMap && ++r.stillFrames >= kSettleFrames && (m_dirty || r.stillFrames >= kLateJoinFrames)) {
    r.inStillMap = true;
    m_dirty = true;
  }
  return r.inStillMap;
}

std::uint64_t ShadowCasterCache::End() {
  for (auto it = m_records.begin(); it != m_records.end();) {
    if (it->second.lastFrame == m_frame) {
      ++it;
      continue;
    }
    if (it->second.inStillMap) m_dirty = true;
    it = m_records.erase(it);
  }
  if (m_dirty) {
    ++m_revision;
    m_dirty = false;
  }
  return m_revision;
}

} // namespace tq
