#pragma once
// The triangles of a render mesh: the MeshFilter's on the same object. A concave mesh collides
// only as a static collider; on a moving body (or when `convex` is set) its convex hull is used.

#include "engine/physics/Collider.h"

#include <memory>

class btTriangleMesh;

namespace tq {

class Mesh;

class MeshCollider final : public Collider {
public:
  MeshCollider();
  ~MeshCollider() override;

  /// Collide with the convex hull of the mesh rather than its triangles.
  bool convex = false;

  /// Uses `mesh` instead of the MeshFilter's (nullptr = back to the MeshFilter's).
  void SetSharedMesh(std::shared_ptr<const Mesh> mesh);

  std::unique_ptr<btCollisionShape> CreateShape(bool moving) override;
  ColliderShapeKey ShapeKey() const override;

private:
  std::shared_ptr<const Mesh> SourceMesh() const;

  std::shared_ptr<const Mesh> m_mesh;
  std::unique_ptr<btTriangleMesh> m_triangles; // the concave shape points into it
};

} // namespace tq
