#pragma once
// A static value (`AdmobScript::isShowingAd`, `PopupView::internet`) kept once per world, as
// WorldSlot keeps an object: two worlds never share it, and a fresh world starts from `Initial`.

#include "engine/core/World.h"

template <typename Tag, typename V, V Initial = V{}> class WorldValue {
public:
  /// The running world's value; `Initial` when no world runs.
  static V Get() {
    const tq::World* world = tq::World::TryRunning();
    if (!world) return Initial;
    const Held* held = world->TryGet<Held>();
    return held ? held->value : Initial;
  }
  /// Sets the running world's value; dropped when no world runs.
  static void Set(V value) {
    if (tq::World* world = tq::World::TryRunning()) world->Ensure<Held>().value = value;
  }

private:
  struct Held {
    V value = Initial;
  };
};
