/*
 * Implements the enabled state of a behaviour and forwards its routines and delayed calls to the
 * world it runs in. Starting work without a world logs a warning, while stopping or cancelling
 * without one does nothing.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace tq {

void Behaviour::SetEnabled(bool enabled) {
  if (m_enabled == enabled) return;
  // Set before the world is notified, so its handler already reads the new state.
  m_enabled = enabled;
  GameObject::HierarchyChanged();
  if (Scene* s = GetGameObject().GetScene(); s && s->GetWorld()) s->GetWorld()->OnBehaviourEnabledChanged(*this);
}

bool Behaviour::IsActiveAndEnabled() const { return m_enabled && GetGameObject().ActiveInHierarchy(); }

// Routines and delayed calls live in the world running this behaviour's scene; a behaviour
// outside a running scene has none.
RoutineHandle Behaviour::StartRoutine(Routine routine) {
  World* world = GetWorld();
  if (!world) {
    Log::Warning("Routine not started: '{}' is not in a running scene", GetGameObject().Name());
    // The empty handle lets the caller carry on without a routine.
    return {};
  }
  return world->StartRoutine(*this, std::move(routine));
}

void Behaviour::StopRoutine(const RoutineHandle& handle) {
  if (World* world = GetWorld()) world->StopRoutine(handle);
}

void Behaviour::StopAllRoutines() {
  if (World* world = GetWorld()) world->StopAllRoutines(*this);
}

void Behaviour::Invoke(std::string_view operation, float seconds) {
  World* world = GetWorld();
  if (!world) {
    Log::Warning("Delayed call '{}' not scheduled: '{}' is not in a running scene", operation, GetGameObject().Name());
    return;
  }
  world->Invoke(*this, operation, seconds);
}

void Behaviour::CancelInvoke() {
  if (World* world = GetWorld()) world->CancelInvoke(*this);
}

void Behaviour::OnAnimatorMove() { m_baseAnimatorMoveRan = true; }

// Returns true when an override ran without calling the base version. The base version sets the
// flag, so it must be cleared before each call or an earlier result would linger.
bool Behaviour::RunAnimatorMove() {
  m_baseAnimatorMoveRan = false;
  OnAnimatorMove();
  return !m_baseAnimatorMoveRan;
}

} // namespace tq
