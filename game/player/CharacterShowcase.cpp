/*
 * Drives a character in one of two modes, chosen by ActionState. With a state name, Start
 * cross-fades into it once and Update returns at once; with an empty one, Update feeds the
 * animator's "Forward" and "Turn" each frame. The move comes from Steering or, until the first
 * input is seen, from the patrol points; either way it is a world direction that is turned into
 * local space before use.
 */
#include "game/player/CharacterShowcase.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ik/LookAtIK.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

namespace tq {

void CharacterShowcase::Start() {
  m_animator = GetGameObject().GetComponent<Animator>();
  if (!Camera)
    if (auto* camera = GetWorld()->FindFirst<tq::Camera>()) Camera = &camera->GetTransform();
  if (auto* look = GetGameObject().GetComponentInChildren<LookAtIK>(); look && !look->target) look->target = Camera;
  if (m_animator && !ActionState.empty()) {
    m_animator->CrossFadeInFixedTime(ActionState, 0.1f);
    m_animator->SetBool("Action", true);
  }
}

glm::vec3 CharacterShowcase::Steering(bool& steered) const {
  const float h = Input::GetAxis("Horizontal");
  const float v = Input::GetAxis("Vertical");
  steered = std::abs(h) > 0.01f || std::abs(v) > 0.01f;
  if (!steered) return glm::vec3(0.0f);
  glm::vec3 forward(0, 0, 1), right(1, 0, 0);
  if (const Transform* cam = Camera.Get()) {
    forward = cam->Forward();
    forward.y = 0.0f;
    // A camera looking straight down has almost no horizontal part, and normalising that would
    // give NaNs, so world +Z stands in.
    forward = glm::length(forward) > 1e-4f ? glm::normalize(forward) : glm::vec3(0, 0, 1);
    right = cam->Right();
  }
  glm::vec3 move = v * forward + h * right;
  // Diagonal input (1, 1) has length 1.41 and is cut to 1; shorter moves keep their length, so a
  // half-pushed stick stays slow.
  if (glm::length(move) > 1.0f) move = glm::normalize(move);
  return move;
}

void CharacterShowcase::Update() {
  if (!m_animator || !ActionState.empty()) return;
  const float dt = GetWorld()->GetClock().deltaTime;
  bool steered = false;
  glm::vec3 move = Steering(steered);
  // This latches: after the first input the patrol does not resume, and a released stick means a
  // zero move.
  m_steered = m_steered || steered;
  Transform& t = GetTransform();
  if (!m_steered && !PatrolPoints.empty()) {
    glm::vec3 to = PatrolPoints[m_next % PatrolPoints.size()] - t.Position();
    to.y = 0.0f;
    // Within 0.35 m the target changes in the same frame, so the walker does not pause; the last
    // point wraps to the first.
    if (glm::length(to) < 0.35f) {
      m_next = (m_next + 1) % PatrolPoints.size();
      to = PatrolPoints[m_next] - t.Position();
      to.y = 0.0f;
    }
    move = glm::length(to) > 1e-4f ? glm::normalize(to) * PatrolForward : glm::vec3(0.0f);
  }
  const glm::vec3 local = t.InverseTransformDirection(move);
  const float forward = local.z;
  // Radians from straight ahead, positive to the right: a local move of (1, 0, 0) gives about
  // 1.57.
  const float turn = glm::length(move) > 1e-4f ? std::atan2(local.x, local.z) : 0.0f;
  m_animator->SetFloat("Forward", std::max(0.0f, forward), 0.1f, dt);
  m_animator->SetFloat("Turn", turn, 0.1f, dt);
  // Turning in place comes from the clips; the extra turn keeps a moving walker on its line.
  const float degreesPerSecond = 180.0f + 180.0f * std::clamp(forward, 0.0f, 1.0f);
  // With turn 0.5 and forward 0.5 the rate is 0.5 * 270 = 135 degrees per second.
  t.Rotate({0.0f, turn * degreesPerSecond * dt, 0.0f});
}

} // namespace tq
