#pragma once
// The first scene of the build: shows the game's name while its animation plays (tweens in the
// scene), then loads the main menu.

#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"

#include <string_view>

namespace tq {
class TypeRegistry;
} // namespace tq

class splash final : public tq::Behaviour {
public:
  /// Registers the type; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  /// Seconds of game time before the menu loads.
  static constexpr float kDelay = 10.0f;
  static constexpr std::string_view kMenuScene = "Menu";

  void Start() override;

private:
  tq::Routine LoadMenu();
};
