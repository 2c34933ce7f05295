/*
 * Builds and tears down a scene node, and reports changes to its active flag or components to the
 * hierarchy version and, through its scene, to the running world. The Transform is created first,
 * so it sits at index 0, and popping components from the back destroys it last.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

#include <algorithm>

namespace tq {

GameObject::GameObject(std::string name) : m_name(std::move(name)) {
  auto transform = std::make_unique<Transform>();
  transform->m_gameObject = this;
  m_transform = transform.get();
  m_components.push_back(std::move(transform));
}

GameObject::~GameObject() {
  HierarchyChanged();
  // Children first, then components: components may still look at their children while going.
  m_children.clear();
  while (!m_components.empty()) m_components.pop_back();
}

void GameObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Log::Warning("Layer {} of '{}' is outside 0..31", layer, m_name);
    layer = std::clamp(layer, 0, 31);
  }
  m_layer = layer;
}

void GameObject::SetActive(bool active) {
  if (m_activeSelf == active) return;
  m_activeSelf = active;
  HierarchyChanged();
  Scene::RefreshActive(*this);
}

Component& GameObject::AddComponent(std::unique_ptr<Component> component) {
  Component& ref = *component;
  ref.m_gameObject = this;
  m_components.push_back(std::move(component));
  HierarchyChanged();
  // The back pointer and list entry are in place before the world hears of the component, so code
  // it runs can already use GetTransform and GetComponent.
  if (m_scene && m_scene->GetWorld()) m_scene->GetWorld()->OnComponentAdded(ref);
  return ref;
}

} // namespace tq
