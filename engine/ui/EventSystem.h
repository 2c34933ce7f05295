#pragma once
// Static questions about the UI's pointer routing, answered by the current UiSystem.

namespace tq {

class GameObject;

class EventSystem {
public:
  /// True when the pointer (-1 = the mouse, otherwise a touch's finger id) is over a UI raycast
  /// target this frame. False when there is no UiSystem or no such pointer.
  static bool IsPointerOverGameObject(int pointerId = -1);
  /// The UI object the pointer is over, or nullptr.
  static GameObject* PointerTarget(int pointerId = -1);
};

} // namespace tq
