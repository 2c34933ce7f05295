/*
 * Builds a Bullet shape from the assigned mesh or, failing that, the one in the object's
 * MeshFilter. Convex or moving colliders become a convex hull, others an exact triangle mesh.
 * ShapeKey() uses the same source mesh, so a change there can be noticed and the shape rebuilt.
 */
#include "engine/physics/MeshCollider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"

#include <btBulletCollisionCommon.h>

namespace tq {

MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;

void MeshCollider::SetSharedMesh(std::shared_ptr<const Mesh> mesh) { m_mesh = std::move(mesh); }

std::shared_ptr<const Mesh> MeshCollider::SourceMesh() const {
  if (m_mesh) return m_mesh;
  if (auto* filter = GetGameObject().GetComponent<MeshFilter>()) return filter->SharedMesh();
  return nullptr;
}

std::unique_ptr<btCollisionShape> MeshCollider::CreateShape(bool moving) {
  const auto mesh = SourceMesh();
  if (!mesh || mesh->TriangleCount() == 0) {
    Log::Warning("MeshCollider on '{}' has no mesh (a MeshFilter with triangles); it collides with nothing",
                 GetGameObject().Name());
    return nullptr;
  }
  const auto& positions = mesh->Positions();
  if (convex || moving) {
    if (!convex)
      Log::Warning("MeshCollider on '{}' moves with a body, so it collides as its convex hull; set convex to say so",
                   GetGameObject().Name());
    auto hull = std::make_unique<btConvexHullShape>();
    // Passing false puts off the bounds update, which recalcLocalAabb() then does once for all
    // points; without that call the bounds would be stale.
    for (const auto& p : positions) hull->addPoint(btVector3(p.x, p.y, p.z), false);
    hull->recalcLocalAabb();
    hull->optimizeConvexHull();
    return hull;
  }
  // Bullet's triangle shape points to this data without copying it, so the member has to outlive
  // the shape.
  m_triangles = std::make_unique<btTriangleMesh>();
  const auto& indices = mesh->Indices();
  // An incomplete last triple is ignored: 7 indices give two triangles.
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const auto& a = positions[indices[i]];
    const auto& b = positions[indices[i + 1]];
    const auto& c = positions[indices[i + 2]];
    m_triangles->addTriangle(btVector3(a.x, a.y, a.z), btVector3(b.x, b.y, b.z), btVector3(c.x, c.y, c.z), false);
  }
  return std::make_unique<btBvhTriangleMeshShape>(m_triangles.get(), true);
}

ColliderShapeKey MeshCollider::ShapeKey() const {
  const auto mesh = SourceMesh();
  // The pointer shows a swapped mesh, the revision a change within the same one.
  return {4, convex ? 1.0f : 0.0f, 0, 0, 0, mesh.get(), mesh ? mesh->Revision() : 0};
}

} // namespace tq
