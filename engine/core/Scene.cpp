/*
 * Owns the root objects of a scene, links objects into its tree and takes them out, and finds
 * active ones by name or path. Adoption keeps a fixed order: parent link, list entry, scene
 * pointers of the whole subtree, then the active refresh, which needs the scene pointer to reach
 * the world.
 */
#include "engine/core/Scene.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cassert>

namespace tq {

Scene::Scene(std::string name, int buildIndex) : m_name(std::move(name)), m_buildIndex(buildIndex) {}

Scene::~Scene() {
  // A running scene is torn down by the World (with callbacks); here only memory goes.
  while (!m_roots.empty()) m_roots.pop_back();
}

GameObject& Scene::AdoptRoot(std::unique_ptr<GameObject> object) {
  GameObject& ref = *object;
  ref.m_parent = nullptr;
  m_roots.push_back(std::move(object));
  GameObject::HierarchyChanged();
  AssignScene(ref, this);
  RefreshActive(ref);
  return ref;
}

GameObject& Scene::AdoptChild(GameObject& parent, std::unique_ptr<GameObject> object) {
  GameObject& child = *object;
  child.m_parent = &parent;
  parent.m_children.push_back(std::move(object));
  GameObject::HierarchyChanged();
  AssignScene(child, parent.m_scene);
  child.GetTransform().SetLocalPosition(child.GetTransform().LocalPosition()); // world cache follows the new parent
  RefreshActive(child);
  return child;
}

GameObject& Scene::CreateObject(std::string name) { return AdoptRoot(std::make_unique<GameObject>(std::move(name))); }

GameObject& Scene::CreateChild(GameObject& parent, std::string name) {
  return AdoptChild(parent, std::make_unique<GameObject>(std::move(name)));
}

// The object must already be in a tree: without a parent, its scene pointer leads to the root
// list. The caller receives ownership, and dropping the result destroys the object with its
// subtree.
std::unique_ptr<GameObject> Scene::Detach(GameObject& object) {
  auto& list = object.m_parent ? object.m_parent->m_children : object.m_scene->m_roots;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &object; });
  assert(it != list.end() && "object is not in its owner's list");
  // Moved out before the erase, which would otherwise destroy the object along with its list
  // entry.
  std::unique_ptr<GameObject> owned = std::move(*it);
  list.erase(it);
  object.m_parent = nullptr;
  GameObject::HierarchyChanged();
  return owned;
}

void Scene::AssignScene(GameObject& object, Scene* scene) {
  object.m_scene = scene;
  for (const auto& child : object.m_children) AssignScene(*child, scene);
}

// Does nothing while the scene has no world, so a tree can be built before it runs.
void Scene::RefreshActive(GameObject& object) {
  if (object.m_scene && object.m_scene->m_world) object.m_scene->m_world->RefreshActive(object);
}

GameObject* Scene::Find(std::string_view nameOrPath) const {
  const auto slash = nameOrPath.find('/');
  if (slash != std::string_view::npos) {
    const std::string_view rootName = nameOrPath.substr(0, slash);
    for (const auto& root : m_roots) {
      if (root->Name() != rootName) continue;
      // For "A/B/C" the root must be named A and "B/C" is looked up from its Transform. If that
      // gives no active object, the next root named A is tried.
      if (Transform* t = root->GetTransform().Find(nameOrPath.substr(slash + 1));
          t && t->GetGameObject().ActiveInHierarchy())
        return &t->GetGameObject();
    }
    return nullptr;
  }
  // Breadth first, so a root wins over a deeper object of the same name.
  std::vector<GameObject*> level;
  for (const auto& root : m_roots) level.push_back(root.get());
  while (!level.empty()) {
    std::vector<GameObject*> next;
    for (GameObject* o : level) {
      // An inactive object is skipped with its whole subtree, since its children are never queued.
      if (!o->ActiveInHierarchy()) continue;
      if (o->Name() == nameOrPath) return o;
      for (const auto& c : o->m_children) next.push_back(c.get());
    }
    level = std::move(next);
  }
  return nullptr;
}

} // namespace tq
