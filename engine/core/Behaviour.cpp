#include "engine/core/Behaviour.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace tq {

void Behaviour::SetEnabled(bool enabled) {
  if (m_enabled == enabled) return;
  m_enabled = enabled;
  if (Scene* s = GetGameObject().GetScene(); s && s->GetWorld()) s->GetWorld()->OnBehaviourEnabledChanged(*this);
}

bool Behaviour::IsActiveAndEnabled() const { return m_enabled && GetGameObject().ActiveInHierarchy(); }

RoutineHandle Behaviour::StartRoutine(Routine routine) { return World::Current().StartRoutine(*this, std::move(routine)); }
void Behaviour::StopRoutine(const RoutineHandle& handle) { World::Current().StopRoutine(handle); }
void Behaviour::StopAllRoutines() { World::Current().StopAllRoutines(*this); }
void Behaviour::Invoke(std::string_view operation, float seconds) { World::Current().Invoke(*this, operation, seconds); }
void Behaviour::CancelInvoke() { World::Current().CancelInvoke(*this); }

void Behaviour::OnAnimatorMove() { m_baseAnimatorMoveRan = true; }

bool Behaviour::RunAnimatorMove() {
  m_baseAnimatorMoveRan = false;
  OnAnimatorMove();
  return !m_baseAnimatorMoveRan;
}

} // namespace tq
