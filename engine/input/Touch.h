#pragma once
// One finger on the screen as the game sees it in one frame.

#include <glm/vec2.hpp>

namespace tq {

/// Began on the frame the finger lands, Moved in a frame it moved, Stationary in a frame it was
/// held still, Ended or Canceled on the frame it lifted (the touch is gone the frame after).
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;              ///< small and stable while the finger is down; reused afterwards
  glm::vec2 position{0.0f};      ///< screen pixels, origin bottom-left, y up
  glm::vec2 deltaPosition{0.0f}; ///< movement since the previous frame, pixels
  TouchPhase phase = TouchPhase::Began;
};

} // namespace tq
