#pragma once
// A tree of root GameObjects. A scene is built first (by code or from a file) and then handed to
// the World, which runs it: only a running scene's objects are active and get callbacks.

#include "engine/core/GameObject.h"

#include <memory>
#include <string>
#include <vector>

namespace tq {

class World;

class Scene {
public:
  explicit Scene(std::string name = "Untitled", int buildIndex = -1);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& Name() const { return m_name; }
  /// Position in the build list, or -1 for scenes outside it.
  int BuildIndex() const { return m_buildIndex; }
  /// True while the World runs this scene.
  bool IsRunning() const { return m_world != nullptr; }
  World* GetWorld() const { return m_world; }

  const std::vector<std::unique_ptr<GameObject>>& Roots() const { return m_roots; }
  /// Creates a root object (active); in a running scene its callbacks run at once.
  GameObject& CreateObject(std::string name);
  /// Creates an object under `parent` (which must belong to a scene).
  static GameObject& CreateChild(GameObject& parent, std::string name);
  /// Takes ownership of a detached object as the last child of `parent` (local placement kept).
  static GameObject& AdoptChild(GameObject& parent, std::unique_ptr<GameObject> object);
  /// Takes ownership of a detached object as the last root.
  GameObject& AdoptRoot(std::unique_ptr<GameObject> object);

  /// First active object with this name, searching roots then descendants; a path with '/' is
  /// resolved from a root.
  GameObject* Find(std::string_view nameOrPath) const;

  // Tree plumbing for Transform and World.
  static std::unique_ptr<GameObject> Detach(GameObject& object);
  static void AssignScene(GameObject& object, Scene* scene);
  static void RefreshActive(GameObject& object);

private:
  friend class World;
  friend class Transform;
  std::string m_name;
  int m_buildIndex;
  World* m_world = nullptr;
  std::vector<std::unique_ptr<GameObject>> m_roots;
};

} // namespace tq
