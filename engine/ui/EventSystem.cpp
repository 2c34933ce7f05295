/*
 * Looks up the current UiSystem on each call and forwards the pointer question to it, answering
 * false or nullptr when there is none.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/World.h"
#include "engine/ui/UiSystem.h"

namespace tq {

bool EventSystem::IsPointerOverGameObject(int pointerId) {
  const UiSystem* ui = World::RunningService<UiSystem>();
  return ui && ui->IsPointerOverGameObject(pointerId);
}

GameObject* EventSystem::PointerTarget(int pointerId) {
  const UiSystem* ui = World::RunningService<UiSystem>();
  return ui ? ui->PointerTarget(pointerId) : nullptr;
}

} // namespace tq
