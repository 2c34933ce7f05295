#pragma once
// The base of the scene managers (GameManager, UIManager, Fading, ActivityManager): an instance
// slot per world, claimed at the creation step and read through the static Instance, and the
// start fallback for managers that the game manager's init broadcast would otherwise start.
//
// A slot holds a Ref, so it reads as empty once its manager is destroyed (a reloaded scene's
// managers claim it again at their creation step). The static accessors read the running world's
// slot; two worlds never share a manager.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "game/core/SceneSearch.h"

template <typename T> class Manager : public tq::Behaviour {
public:
  /// Find on demand: when the slot is empty (or its manager destroyed), search the loaded scenes
  /// and keep what was found, possibly nothing.
  static T* FoundInstance() {
    Slot* slot = RunningSlot();
    if (!slot) return nullptr;
    if (!slot->manager) slot->manager = tq::Ref<T>(SceneSearch::FindComponent<T>());
    return slot->manager.Get();
  }
  /// The claimed manager only, or nullptr; never searches.
  static T* StoredInstance() {
    const Slot* slot = RunningSlot();
    return slot ? slot->manager.Get() : nullptr;
  }

protected:
  /// Creation step: takes the slot of this manager's world when it is empty or its manager gone.
  void ClaimSlot() {
    tq::World* world = GetWorld();
    Slot& slot = world ? world->Ensure<Slot>() : tq::World::Running().Ensure<Slot>();
    if (!slot.manager) slot.manager = tq::Ref<T>(static_cast<T*>(this));
  }
  /// Start step: runs Init here when the game manager's init broadcast is not going to.
  void StartUnlessInitByGameManager(bool initFromGameManager) {
    if (!initFromGameManager) static_cast<T*>(this)->Init();
  }

private:
  struct Slot {
    tq::Ref<T> manager;
  };
  static Slot* RunningSlot() {
    tq::World* world = tq::World::TryRunning();
    return world ? &world->Ensure<Slot>() : nullptr;
  }
};
