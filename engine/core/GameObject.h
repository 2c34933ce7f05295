#pragma once
// A named node of a scene: owns its components (the first is always its Transform) and its children.

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tq {

class Scene;
class Transform;

class GameObject final : public Object {
public:
  explicit GameObject(std::string name = "GameObject");
  ~GameObject() override;

  const std::string& Name() const { return m_name; }
  void SetName(std::string name) { m_name = std::move(name); }
  const std::string& Tag() const { return m_tag; }
  void SetTag(std::string tag) { m_tag = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return m_tag == tag; }
  /// Layer 0..31; values outside are clamped with a warning.
  int Layer() const { return m_layer; }
  void SetLayer(int layer);

  /// The object's own active flag.
  bool ActiveSelf() const { return m_activeSelf; }
  /// Active itself and every ancestor active, and part of a running scene.
  bool ActiveInHierarchy() const { return m_activeInHierarchy; }
  /// Activating runs Awake/OnEnable of the subtree's behaviours; deactivating runs OnDisable and
  /// ends their routines.
  void SetActive(bool active);

  Transform& GetTransform() const { return *m_transform; }
  /// The scene whose tree holds this object (nullptr while detached).
  Scene* GetScene() const { return m_scene; }
  GameObject* Parent() const { return m_parent; }
  const std::vector<std::unique_ptr<GameObject>>& Children() const { return m_children; }

  /// A number that changes whenever any object tree changes: objects made part of one, moved,
  /// reordered or destroyed, activated or deactivated, components added or removed, behaviours
  /// enabled or disabled. Systems that gather components from the tree every frame (the UI)
  /// gather again only when it changed.
  static std::uint64_t HierarchyVersion() { return s_hierarchyVersion; }
  /// Marks the object trees changed; the engine's tree operations call it.
  static void HierarchyChanged() { ++s_hierarchyVersion; }

  /// Adds a component of type T constructed from `args`; Awake/OnEnable run when the object is active.
  template <typename T, typename... Args> T& AddComponent(Args&&... args) {
    return static_cast<T&>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  Component& AddComponent(std::unique_ptr<Component> component);
  const std::vector<std::unique_ptr<Component>>& Components() const { return m_components; }

  /// First component of type T (or derived), or nullptr.
  template <typename T> T* GetComponent() const {
    for (const auto& c : m_components)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  /// Every component of type T, appended to `out`.
  template <typename T> void GetComponents(std::vector<T*>& out) const {
    for (const auto& c : m_components)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  /// First component of type T on this object or a descendant (depth first), inactive ones included
  /// when asked.
  template <typename T> T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !m_activeInHierarchy) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (const auto& child : m_children)
      if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  /// Every component of type T on this object and its descendants.
  template <typename T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !m_activeInHierarchy) return;
    GetComponents<T>(out);
    for (const auto& child : m_children) child->GetComponentsInChildren<T>(out, includeInactive);
  }

  /// True once Destroy was called on this object (it goes away at the end of the frame).
  bool IsDestroyPending() const { return m_destroyPending; }

private:
  static inline std::uint64_t s_hierarchyVersion = 0;

  friend class World;
  friend class Scene;
  friend class Transform;

  std::string m_name;
  std::string m_tag = "Untagged";
  int m_layer = 0;
  bool m_activeSelf = true;
  bool m_activeInHierarchy = false;
  bool m_destroyPending = false;
  Scene* m_scene = nullptr;
  GameObject* m_parent = nullptr;
  Transform* m_transform = nullptr;
  std::vector<std::unique_ptr<Component>> m_components;
  std::vector<std::unique_ptr<GameObject>> m_children;
};

} // namespace tq
