#pragma once
// Shows a character off on the "Characters" stage: plays one action of the shared controller
// (with "Action" held true), or, with no action, walks — under the "Horizontal"/"Vertical"
// controls relative to the camera, and along its patrol points while nobody steers. The
// character's look-at (if any) follows the camera.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <glm/vec3.hpp>
#include <string>
#include <vector>

namespace tq {

class Animator;
class Transform;

class CharacterShowcase final : public Behaviour {
public:
  /// Controller state to play, e.g. "Kneel"; empty = this character walks.
  std::string ActionState;
  /// Steering is relative to this camera; the first camera of the scene when empty.
  Ref<Transform> Camera;
  /// World points walked in turn while nobody steers (metres, y ignored).
  std::vector<glm::vec3> PatrolPoints;
  /// "Forward" while patrolling: 0.5 walks, 1 runs.
  float PatrolForward = 0.5f;

  void Start() override;
  void Update() override;

private:
  glm::vec3 Steering(bool& steered) const;

  Animator* m_animator = nullptr;
  size_t m_next = 0;
  bool m_steered = false;
};

} // namespace tq
