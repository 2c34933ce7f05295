/*
 * Stores each object's placement as local position, rotation and scale, and derives the world
 * values on demand. The local setters mark the transform and its descendants dirty; the next read
 * of a world value rebuilds matrix, rotation and scale together, going up through dirty ancestors
 * first. World-space setters convert into the parent's space and end in the local ones.
 * Reparenting moves ownership of the GameObject between child and root lists, then marks the moved
 * subtree dirty.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

namespace tq {

glm::quat QuatFromEuler(const glm::vec3& degrees) {
  const glm::vec3 r = glm::radians(degrees);
  const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  return qy * qx * qz;
}

glm::vec3 EulerFromQuat(const glm::quat& q) {
  // Inverse of QuatFromEuler's Y * X * Z order.
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // Rounding can push this element just past 1, where asin would return NaN.
  const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // With pitch near 90 degrees, yaw and roll turn about the same axis, so roll is fixed at 0 and
    // yaw takes the combined turn: pitch 90, yaw 50, roll 20 comes back as 90, 30, 0.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  auto wrap = [](float deg) {
    deg = std::fmod(deg, 360.0f);
    if (deg < 0) deg += 360.0f;
    // A tiny negative angle such as -0.0001 has become 359.9999 by now; it is reported as 0.
    if (deg >= 359.9995f) deg = 0.0f;
    return deg;
  };
  return {wrap(glm::degrees(x)), wrap(glm::degrees(y)), wrap(glm::degrees(z))};
}

void Transform::SetLocalPosition(const glm::vec3& p) {
  m_localPosition = p;
  MarkDirty();
}
void Transform::SetLocalRotation(const glm::quat& r) {
  m_localRotation = glm::normalize(r);
  MarkDirty();
}
void Transform::SetLocalScale(const glm::vec3& s) {
  m_localScale = s;
  MarkDirty();
}
glm::vec3 Transform::LocalEulerAngles() const { return EulerFromQuat(m_localRotation); }
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(QuatFromEuler(degrees)); }

// Relies on LocalToWorld refreshing every ancestor before a child: a clean transform has no dirty
// ancestor, so the walk may stop at the first dirty one.
void Transform::MarkDirty() {
  if (m_dirty) return; // children of a dirty transform are already dirty
  m_dirty = true;
  for (const auto& child : GetGameObject().Children()) child->GetTransform().MarkDirty();
}

const glm::mat4& Transform::LocalToWorld() const {
  if (m_dirty) {
    glm::mat4 local = glm::translate(glm::mat4(1.0f), m_localPosition) * glm::mat4_cast(m_localRotation) *
                      glm::scale(glm::mat4(1.0f), m_localScale);
    const Transform* parent = Parent();
    if (parent) {
      m_localToWorld = parent->LocalToWorld() * local; // the parent's caches are fresh from here
      m_worldRotation = glm::normalize(parent->m_worldRotation * m_localRotation);
      // Multiplied per component, ignoring rotation: parent (2, 1, 1) and local (3, 1, 1) give (6,
      // 1, 1).
      m_lossyScale = parent->m_lossyScale * m_localScale;
    } else {
      m_localToWorld = local;
      m_worldRotation = m_localRotation;
      m_lossyScale = m_localScale;
    }
    m_dirty = false;
  }
  return m_localToWorld;
}

glm::mat4 Transform::WorldToLocal() const { return glm::inverse(LocalToWorld()); }

glm::vec3 Transform::Position() const { return glm::vec3(LocalToWorld()[3]); }

// Bones ask for these many times a frame: kept beside the matrix, under its dirty flag.
glm::quat Transform::Rotation() const {
  // Called for its side effect: it refreshes the cached rotation if the transform is dirty.
  LocalToWorld();
  return m_worldRotation;
}

glm::vec3 Transform::LossyScale() const {
  LocalToWorld();
  return m_lossyScale;
}

void Transform::SetPosition(const glm::vec3& p) {
  const Transform* parent = Parent();
  SetLocalPosition(parent ? parent->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const glm::quat& r) {
  const Transform* parent = Parent();
  // World rotation is parent * local, so local is inverse(parent) * world.
  SetLocalRotation(parent ? glm::inverse(parent->Rotation()) * r : r);
}

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& r) {
  SetPosition(p);
  SetRotation(r);
}

glm::vec3 Transform::EulerAngles() const { return EulerFromQuat(Rotation()); }
void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(QuatFromEuler(degrees)); }

glm::vec3 Transform::Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::Right() const { return Rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::Up() const { return Rotation() * glm::vec3(0, 1, 0); }

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const { return glm::vec3(LocalToWorld() * glm::vec4(p, 1.0f)); }
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
  return glm::vec3(WorldToLocal() * glm::vec4(p, 1.0f));
}
glm::vec3 Transform::TransformDirection(const glm::vec3& d) const { return Rotation() * d; }
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& d) const { return glm::inverse(Rotation()) * d; }

void Transform::Translate(const glm::vec3& delta) { SetPosition(Position() + delta); }
// Multiplying on the right turns about the object's own axes; on the left it would turn about the
// parent's.
void Transform::Rotate(const glm::vec3& degrees) { SetLocalRotation(m_localRotation * QuatFromEuler(degrees)); }

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
  glm::vec3 dir = target - Position();
  // A target within a millionth of a unit gives no usable direction, so the rotation is left as it
  // is.
  if (glm::dot(dir, dir) < 1e-12f) return;
  dir = glm::normalize(dir);
  glm::vec3 up = worldUp;
  // Looking almost straight along `up` leaves the roll undefined, so +Z takes its place.
  if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = {0, 0, 1};
  // quatLookAt looks down -Z; our forward is +Z.
  SetRotation(glm::quatLookAtLH(dir, up));
}

Transform* Transform::Parent() const {
  GameObject* p = GetGameObject().Parent();
  return p ? &p->GetTransform() : nullptr;
}

int Transform::ChildCount() const { return static_cast<int>(GetGameObject().Children().size()); }

// at() throws std::out_of_range for an index outside the list, a negative one included.
Transform& Transform::GetChild(int index) const { return GetGameObject().Children().at(index)->GetTransform(); }

// The walk starts at this transform, so it counts as a child of itself; SetParent depends on that
// to refuse parenting to itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->Parent())
    if (t == &ancestor) return true;
  return false;
}

Transform& Transform::Root() {
  Transform* t = this;
  while (Transform* p = t->Parent()) t = p;
  return *t;
}

// Resolves one name per round. The first child with a matching name wins and there is no
// backtracking, so with two children "A" the path "A/B" searches only the first. Inactive objects
// match too, and an empty path returns this transform.
Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    const Transform* next = nullptr;
    for (const auto& child : current->GetGameObject().Children())
      if (child->Name() == name) {
        next = &child->GetTransform();
        break;
      }
    if (!next) return nullptr;
    current = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(current);
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
  if (parent == Parent()) return;
  if (parent && parent->IsChildOf(*this)) {
    Log::Warning("Cannot parent '{}' under its own descendant '{}'", GetGameObject().Name(),
                 parent->GetGameObject().Name());
    return;
  }
  // Read before detaching, while the old parents still define the world placement.
  const glm::vec3 worldPos = Position();
  const glm::quat worldRot = Rotation();
  const glm::vec3 worldScale = LossyScale();

  GameObject& self = GetGameObject();
  // `owned` keeps the object alive between leaving the old list and joining the new one.
  std::unique_ptr<GameObject> owned = Scene::Detach(self);
  Scene* scene = parent ? parent->GetGameObject().GetScene() : self.GetScene();
  if (parent) {
    self.m_parent = &parent->GetGameObject();
    parent->GetGameObject().m_children.push_back(std::move(owned));
    GameObject::HierarchyChanged();
    Scene::AssignScene(self, scene);
  } else {
    scene->AdoptRoot(std::move(owned));
  }
  // MarkDirty stops at a dirty transform; clearing the flag first makes it reach the children in
  // any case.
  m_dirty = false;
  MarkDirty();
  if (keepWorld) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    const glm::vec3 parentScale = parent ? parent->LossyScale() : glm::vec3(1.0f);
    // World scale 6 under a parent scale of 2 gives a local scale of 3.
    SetLocalScale(worldScale / parentScale);
  }
  // The new parent may differ in active state, so activity is worked out again once the placement
  // is final.
  Scene::RefreshActive(self);
}

int Transform::SiblingIndex() const {
  const GameObject& self = GetGameObject();
  const auto& list = self.Parent() ? self.Parent()->Children() : self.GetScene()->Roots();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == &self) return static_cast<int>(i);
  return -1;
}

void Transform::SetSiblingIndex(int index) {
  GameObject& self = GetGameObject();
  auto& list = self.Parent() ? self.Parent()->m_children : self.GetScene()->m_roots;
  const int current = SiblingIndex();
  if (current < 0) return;
  // The index is the position in the finished order, counted after removal: in A B C D, moving A
  // to 2 gives B C A D.
  index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
  auto owned = std::move(list[current]);
  list.erase(list.begin() + current);
  list.insert(list.begin() + index, std::move(owned));
  GameObject::HierarchyChanged();
}

} // namespace tq
