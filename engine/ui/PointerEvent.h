#pragma once
// What the event system tells a widget about one pointer (the mouse or one finger).

#include <glm/vec2.hpp>

namespace tq {

class GameObject;

struct PointerEvent {
  static constexpr int kMouse = -1; ///< pointer id of the mouse; fingers use their finger ids

  int pointerId = kMouse;
  glm::vec2 position{0.0f};      ///< screen pixels, origin bottom-left, y up
  glm::vec2 delta{0.0f};         ///< movement since the previous frame, pixels
  glm::vec2 pressPosition{0.0f}; ///< where the press began, pixels
  glm::vec2 scrollDelta{0.0f};   ///< wheel movement this frame (scroll events only)
  GameObject* hit = nullptr;     ///< the topmost raycast target under the pointer now, or nullptr
  bool dragging = false;         ///< a drag has begun for this press
};

} // namespace tq
