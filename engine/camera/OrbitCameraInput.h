#pragma once
// Turns an orbit camera from the player's hands: while the middle mouse button is held, the
// mouse axes; a finger moving on the right of the screen (right of `TouchLeftEdge` of its width,
// and not over the UI), its movement times `TouchScale`; and the right stick. The camera's own
// input-axis names are cleared so it takes only these values. Lifting a finger outside the UI
// stops the turn; a resting finger keeps the last movement going, as on the gameplay camera.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <glm/vec2.hpp>
#include <string>

namespace tq {

class OrbitCamera;

class OrbitCameraInput final : public Behaviour {
public:
  Ref<OrbitCamera> Orbit;              ///< the camera turned; the one on this object when none
  float TouchScale = 0.1f;             ///< input per pixel of finger movement per frame
  float TouchLeftEdge = 0.4f;          ///< fingers left of this fraction of the width never turn it
  float MouseScale = 1.0f;             ///< times the "Mouse X" / "Mouse Y" axes
  float StickScale = 1.0f;             ///< times the right stick
  std::string StickAxisX = "Camera X"; ///< axes bound to the right stick at start
  std::string StickAxisY = "Camera Y";

  /// The input values written last frame (x: heading, y: height).
  glm::vec2 LastInput() const { return m_input; }

  void Awake() override;
  void Update() override;

private:
  OrbitCamera* Target();
  glm::vec2 m_input{0.0f};
  glm::vec2 m_touch{0.0f};
};

} // namespace tq
