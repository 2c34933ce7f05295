#pragma once
// The dialogue box's keyboard and gamepad continue: while a conversation is open, the "Submit"
// button (Space, Return, pad A) advances it like the box's own continue button and a tap on it.

#include "engine/core/Behaviour.h"

#include <string>

namespace tq {
class TypeRegistry;
} // namespace tq

class DialogueContinue final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  std::string ButtonName = "Submit"; ///< named input button that advances the conversation

  void Update() override;

private:
  bool m_wasOpen = false;
};
