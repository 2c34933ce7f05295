#pragma once
// Whether the application counts as paused: while its window is minimised or has lost the input
// focus, as a phone pauses an app sent to the background. Reports only the changes.

#include <optional>

namespace tq {

class PauseTracker {
public:
  /// The window was minimised (true) or restored (false); the new paused state when it changed.
  std::optional<bool> SetMinimized(bool minimized) { return Update(minimized, m_focused); }
  /// The window gained (true) or lost (false) the focus; the new paused state when it changed.
  std::optional<bool> SetFocused(bool focused) { return Update(m_minimized, focused); }
  bool Paused() const { return m_paused; }

private:
  std::optional<bool> Update(bool minimized, bool focused) {
    m_minimized = minimized;
    m_focused = focused;
    const bool paused = minimized || !focused;
    if (paused == m_paused) return std::nullopt;
    m_paused = paused;
    return paused;
  }
  bool m_minimized = false;
  bool m_focused = true;
  bool m_paused = false;
};

} // namespace tq
