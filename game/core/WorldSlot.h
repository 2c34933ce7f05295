#pragma once
// A static slot (`GoogleAnalytics::instance`, a manager's Instance) that holds one object per
// world: Get and Set act on the running world's slot, so two worlds never see each other's
// object. It holds a Ref, so it reads as empty once its object is destroyed.

#include "engine/core/Ref.h"
#include "engine/core/World.h"

template <typename T> class WorldSlot {
public:
  /// The running world's object, or nullptr (none set, destroyed, or no world).
  T* Get() const {
    const tq::World* world = tq::World::TryRunning();
    return world ? In(*world) : nullptr;
  }
  /// `world`'s object, or nullptr.
  static T* In(const tq::World& world) {
    const Held* held = world.TryGet<Held>();
    return held ? held->object.Get() : nullptr;
  }
  /// Fills `world`'s slot (nullptr empties it).
  static void Set(tq::World& world, T* object) { world.Ensure<Held>().object = tq::Ref<T>(object); }
  explicit operator bool() const { return Get() != nullptr; }

private:
  struct Held {
    tq::Ref<T> object;
  };
};
