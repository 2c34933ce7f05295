#pragma once
// A timed loading overlay for any scene: it removes itself 5 s after its start, and only one
// shows at a time (a later one removes itself at once).
//
// The overlay is this component's parent, unless the parent is named "1", in which case it is
// this component's own object.

#include "engine/core/Behaviour.h"
#include "game/core/WorldSlot.h"

#include <string_view>

namespace tq {
class GameObject;
class TypeRegistry;
} // namespace tq

class load final : public tq::Behaviour {
public:
  /// Registers the type with its operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  static constexpr float kLifetime = 5.0f;
  static constexpr std::string_view kSelfMarker = "1";

  /// The overlay currently registered in the running world; none when it is gone.
  static const WorldSlot<load> instance;

  /// Removes the overlay now. Called 5 s after the start.
  void NOW();

  /// The object that is the overlay (see above); nullptr when this object has no parent.
  tq::GameObject* Overlay() const;

  void Start() override;
};
