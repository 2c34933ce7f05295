#pragma once
// The base of the scene managers (GameManager, UIManager, Fading, ActivityManager): an instance
// slot per world, claimed at the creation step and read through the static Instance, and the
// start fallback for managers that the game manager's init broadcast would otherwise start.
//
// The slot reads as empty once its manager is destroyed (a reloaded scene's managers claim it
// again at their creation step). The static accessors read the running world's slot.

#include "engine/core/Behaviour.h"
#include "game/core/SceneSearch.h"
#include "game/core/WorldSlot.h"

template <typename T> class Manager : public tq::Behaviour {
public:
  /// Find on demand: when the slot is empty (or its manager destroyed), search the loaded scenes
  /// and keep what was found, possibly nothing.
  static T* FoundInstance() {
    if (T* stored = s_slot.Get()) return stored;
    tq::World* world = tq::World::TryRunning();
    if (!world) return nullptr;
    T* found = SceneSearch::FindComponent<T>();
    WorldSlot<T>::Set(*world, found);
    return found;
  }
  /// The claimed manager only, or nullptr; never searches.
  static T* StoredInstance() { return s_slot.Get(); }

protected:
  /// Creation step: takes the slot of this manager's world when it is empty or its manager gone.
  void ClaimSlot() {
    tq::World* world = GetWorld();
    if (!world) world = &tq::World::Running();
    if (!WorldSlot<T>::In(*world)) WorldSlot<T>::Set(*world, static_cast<T*>(this));
  }
  /// Start step: runs Init here when the game manager's init broadcast is not going to.
  void StartUnlessInitByGameManager(bool initFromGameManager) {
    if (!initFromGameManager) static_cast<T*>(this)->Init();
  }

private:
  static inline const WorldSlot<T> s_slot;
};
