#pragma once
// Escaping text for a URL query, as the measurement hits and store links need it.

#include <string>
#include <string_view>

namespace tq {

class Url {
public:
  /// Escapes the UTF-8 bytes of `text`: a space becomes "+"; a byte below 32 or above 126 and each
  /// of @ & ; : < > = ? ' / \ ! # % + $ , { } | ^ [ ] " ` becomes "%" and two lowercase hex
  /// digits; every other byte is copied. Any thread.
  static std::string Escape(std::string_view text);
};

} // namespace tq
