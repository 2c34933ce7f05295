#pragma once
// A piece of behaviour or data attached to a GameObject, which owns it.

#include "engine/core/Object.h"

namespace tq {

class GameObject;
class Transform;
class World;

class Component : public Object {
public:
  ~Component() override = default;

  GameObject& GetGameObject() const { return *m_gameObject; }
  Transform& GetTransform() const;
  /// The world running this component's scene; nullptr while the scene is not running.
  World* GetWorld() const;

protected:
  Component() = default;

private:
  friend class GameObject;
  GameObject* m_gameObject = nullptr;
};

} // namespace tq
