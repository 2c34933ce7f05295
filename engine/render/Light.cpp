#include "engine/render/Light.h"

#include "engine/core/Transform.h"

namespace tq {

glm::vec3 Light::Direction() const { return GetTransform().Forward(); }

} // namespace tq
