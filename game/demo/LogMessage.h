#pragma once
// Writes a line to the log; lets event lists show that they ran.

#include "engine/core/Behaviour.h"

#include <string>

namespace tq {
class TypeRegistry;
} // namespace tq

class LogMessage final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  std::string Prefix; ///< put before every line
  /// Logs Prefix followed by `text` at info level. Event lists.
  void Write(const std::string& text);
};
