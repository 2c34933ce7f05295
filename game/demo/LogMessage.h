#pragma once
// Writes a line to the log; lets event lists show that they ran.

#include "engine/core/Behaviour.h"

#include <string>

class LogMessage final : public tq::Behaviour {
public:
  std::string Prefix; ///< put before every line
  /// Logs Prefix followed by `text` at info level. Event lists.
  void Write(const std::string& text);
};
