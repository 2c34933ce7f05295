#pragma once
// The static instance slot of a scene manager and its two accessor variants.
//
// A slot holds a Ref, so it reads as empty once its manager is destroyed (a reloaded scene's
// managers claim it again at their creation step).

#include "engine/core/Ref.h"
#include "game/core/SceneSearch.h"

template <typename T> class ManagerSlot {
public:
  /// Find on demand: when the slot is empty (or its manager destroyed), search the loaded scenes
  /// and store what was found, possibly nothing.
  T* Find() {
    if (!m_slot) m_slot = tq::Ref<T>(SceneSearch::FindComponent<T>());
    return m_slot.Get();
  }
  /// Stored slot only: the claimed manager, or nullptr; never searches.
  T* Stored() const { return m_slot.Get(); }
  /// Creation step: takes `manager` when the slot is empty or its manager destroyed.
  void Claim(T& manager) {
    if (!m_slot) m_slot = tq::Ref<T>(&manager);
  }

private:
  tq::Ref<T> m_slot;
};
