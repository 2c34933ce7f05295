#pragma once
// The Firebase event forwarder: each screen name becomes a valid event name (Filter) and one
// event of that name, without parameters, goes to the world's analytics event service (the
// local event log on the desktop).
//
// It follows the scene: it becomes `instance` at its creation step when no live one is
// registered, and does not survive scene loads.

#include "engine/core/Behaviour.h"
#include "game/core/WorldSlot.h"

#include <string>

namespace tq {
class TypeRegistry;
}

class FB_Analytics final : public tq::Behaviour {
public:
  static void Reflect(tq::TypeRegistry& registry);

  /// The forwarder of the running world; none while no scene carries one.
  static const WorldSlot<FB_Analytics> instance;

  void Awake() override;

  /// Logs one event named Filter(`str`). GameManager.GoogleAnalytic and the front end.
  void LogScreen(const std::string& str);
  /// Leading dots and digits dropped, spaces to "_", every other run of characters outside
  /// [a-zA-Z0-9_] to one "_". Never fails; may give an empty name.
  static std::string Filter(const std::string& str);

private:
  bool m_warnedNoLog = false;
};
