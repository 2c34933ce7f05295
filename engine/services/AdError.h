#pragma once
// Why an ad failed to load, show or open (a load error, a presentation error).

#include <string>
#include <utility>

namespace tq {

class AdError {
public:
  explicit AdError(std::string message, int code = 0) : m_message(std::move(message)), m_code(code) {}
  /// Text for the log, e.g. "No fill.".
  const std::string& GetMessage() const { return m_message; }
  /// 0 internal, 1 invalid request, 2 network, 3 no fill (as the ad network numbers them).
  int GetCode() const { return m_code; }

private:
  std::string m_message;
  int m_code = 0;
};

} // namespace tq
