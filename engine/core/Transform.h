#pragma once
// Placement of a GameObject relative to its parent, and the parent/child ordering.
//
// Rotations are quaternions; Euler angles are degrees, applied Z, then X, then Y (yaw last).
// Axes: +X right, +Y up, +Z forward.

#include "engine/core/Component.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <string_view>

namespace tq {

class Transform final : public Component {
public:
  const glm::vec3& LocalPosition() const { return m_localPosition; }
  const glm::quat& LocalRotation() const { return m_localRotation; }
  const glm::vec3& LocalScale() const { return m_localScale; }
  void SetLocalPosition(const glm::vec3& p);
  void SetLocalRotation(const glm::quat& r);
  void SetLocalScale(const glm::vec3& s);
  /// Local rotation in degrees.
  glm::vec3 LocalEulerAngles() const;
  void SetLocalEulerAngles(const glm::vec3& degrees);

  glm::vec3 Position() const;
  glm::quat Rotation() const;
  /// Product of the scales up the hierarchy (exact without rotated non-uniform parents).
  glm::vec3 LossyScale() const;
  void SetPosition(const glm::vec3& p);
  void SetRotation(const glm::quat& r);
  /// Sets world position and rotation in one step.
  void SetPositionAndRotation(const glm::vec3& p, const glm::quat& r);
  glm::vec3 EulerAngles() const;
  void SetEulerAngles(const glm::vec3& degrees);

  const glm::mat4& LocalToWorld() const;
  glm::mat4 WorldToLocal() const;

  glm::vec3 Forward() const;
  glm::vec3 Right() const;
  glm::vec3 Up() const;

  /// Local point to world, and back.
  glm::vec3 TransformPoint(const glm::vec3& p) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
  /// Local direction to world (rotation only), and back.
  glm::vec3 TransformDirection(const glm::vec3& d) const;
  glm::vec3 InverseTransformDirection(const glm::vec3& d) const;

  /// Moves by `delta` in world space.
  void Translate(const glm::vec3& delta);
  /// Rotates by Euler `degrees` about the local axes.
  void Rotate(const glm::vec3& degrees);
  /// Turns so that Forward points at `target`.
  void LookAt(const glm::vec3& target, const glm::vec3& worldUp = {0, 1, 0});

  Transform* Parent() const;
  /// Re-parents (nullptr = scene root). With `keepWorld` the world placement is kept, otherwise the
  /// local values are kept. Refused with a warning when `parent` is this or a descendant.
  void SetParent(Transform* parent, bool keepWorld = true);
  int ChildCount() const;
  Transform& GetChild(int index) const;
  /// Position among the parent's children (or the scene's roots).
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  /// Finds a descendant by a path of names separated by '/'; nullptr when absent.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& ancestor) const;
  /// The topmost ancestor.
  Transform& Root();

private:
  void MarkDirty();

  glm::vec3 m_localPosition{0.0f};
  glm::quat m_localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 m_localScale{1.0f};
  mutable glm::mat4 m_localToWorld{1.0f};
  mutable glm::quat m_worldRotation{1.0f, 0.0f, 0.0f, 0.0f}; // Rotation(), fresh with m_localToWorld
  mutable glm::vec3 m_lossyScale{1.0f};                      // LossyScale(), likewise
  mutable bool m_dirty = true;
};

/// Quaternion from Euler degrees (Z, then X, then Y).
glm::quat QuatFromEuler(const glm::vec3& degrees);
/// Euler degrees of a quaternion, each in [0, 360).
glm::vec3 EulerFromQuat(const glm::quat& q);

} // namespace tq
