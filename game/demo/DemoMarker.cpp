/*
 * Moves the object by two input axes inside a rectangle centred on its start position. Start
 * records that position, and both Update's limits and ResetPosition depend on it.
 */
#include "game/demo/DemoMarker.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/reflect/TypeRegistry.h"

#include <glm/common.hpp>

void DemoMarker::Start() { m_start = GetTransform().Position(); }

void DemoMarker::ResetPosition() { GetTransform().SetPosition(m_start); }

void DemoMarker::Update() {
  const glm::vec2 stick(tq::Input::GetAxis(horizontalAxis), tq::Input::GetAxis(verticalAxis));
  if (stick == glm::vec2(0.0f)) return;
  // Each axis counts separately, so full deflection on both moves faster than on one. With speed
  // 2, one full axis covers 1 metre in half a second.
  glm::vec3 p = GetTransform().Position() + glm::vec3(stick.x, 0.0f, stick.y) * speed * tq::Time::DeltaTime();
  // A start x of 1 with bounds.x 4 allows -3 to 5. The second bound, bounds.y, limits z.
  p.x = glm::clamp(p.x, m_start.x - bounds.x, m_start.x + bounds.x);
  p.z = glm::clamp(p.z, m_start.z - bounds.y, m_start.z + bounds.y);
  GetTransform().SetPosition(p);
}

void DemoMarker::Reflect(tq::TypeRegistry& r) {
  r.Register<DemoMarker, tq::Behaviour>("DemoMarker")
      .Field("horizontalAxis", &DemoMarker::horizontalAxis)
      .Field("verticalAxis", &DemoMarker::verticalAxis)
      .Field("speed", &DemoMarker::speed)
      .Field("bounds", &DemoMarker::bounds)
      .Op("SetSpeed", &DemoMarker::SetSpeed)
      .Op("ResetPosition", &DemoMarker::ResetPosition);
}
