#include "engine/core/Component.h"

#include "engine/core/GameObject.h"

namespace tq {

Transform& Component::GetTransform() const { return m_gameObject->GetTransform(); }

} // namespace tq
