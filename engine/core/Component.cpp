/*
 * Both lookups go through the owning GameObject, so they work only once it has set m_gameObject,
 * after construction.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace tq {

Transform& Component::GetTransform() const { return m_gameObject->GetTransform(); }

World* Component::GetWorld() const {
  const Scene* scene = m_gameObject->GetScene();
  return scene ? scene->GetWorld() : nullptr;
}

} // namespace tq
