#include "engine/ui/EventSystem.h"

#include "engine/ui/UiSystem.h"

namespace tq {

bool EventSystem::IsPointerOverGameObject(int pointerId) {
  const UiSystem* ui = UiSystem::Current();
  return ui && ui->IsPointerOverGameObject(pointerId);
}

GameObject* EventSystem::PointerTarget(int pointerId) {
  const UiSystem* ui = UiSystem::Current();
  return ui ? ui->PointerTarget(pointerId) : nullptr;
}

} // namespace tq
