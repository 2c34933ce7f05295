#include "engine/render/ShadowCasterCache.h"

namespace tq {
namespace {

bool SameMesh(const std::weak_ptr<const Mesh>& known, const std::shared_ptr<const Mesh>& mesh) {
  return !known.owner_before(mesh) && !mesh.owner_before(known);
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
    r.castMask = castMask;
    r.poseRevision = poseRevision;
    r.model = model;
    r.lastFrame = m_frame;
    r.stillFrames = kSettleFrames;
    r.inStillMap = true;
    m_dirty = true;
    return true;
  }
  r.lastFrame = m_frame;
  const bool same = SameMesh(r.mesh, mesh) && r.meshRevision == mesh->Revision() && r.castMask == castMask &&
                    r.model == model && r.poseRevision == poseRevision;
  if (!same) {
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
