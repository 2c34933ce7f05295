#pragma once
// Screen names of the front end, sent straight to both analytics senders (the front-end scenes
// have no GameManager to go through).

#include <string_view>

class ScreenReport {
public:
  /// Logs "Screen: <title>" and reports `title` through LogScreen of each loaded sender; a
  /// missing sender is skipped and any error is caught and logged. Never throws.
  static void Send(std::string_view title) noexcept;
};
