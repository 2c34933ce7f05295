/*
 * Turns player input into one GroundMechanics::Move call per tick. Enabling the component joins
 * the GameManager tick and disabling it leaves, while Start finds the camera and the character
 * that the tick reads. Ticks that arrive before Start has found the character do nothing.
 */
#include "game/player/ControllerInputManager.h"

#include "engine/camera/CameraBrain.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/core/GameManager.h"
#include "game/player/GroundMechanics.h"
#include "game/presentation/CameraManager.h"

#include <glm/geometric.hpp>

void ControllerInputManager::OnEnable() { AddUpdate(); }

void ControllerInputManager::OnDisable() { RemoveUpdate(); }

void ControllerInputManager::AddUpdate() { GameManager::AddTick<&ControllerInputManager::TickUpdate>(*this); }

void ControllerInputManager::RemoveUpdate() { GameManager::RemoveTick<&ControllerInputManager::TickUpdate>(*this); }

void ControllerInputManager::Start() {
  CameraManager* rig = CameraManager::Instance();
  tq::CameraBrain* brain = rig ? rig->CameraBrain.Get() : nullptr;
  if (brain) {
    m_Cam = &brain->GetTransform();
  } else {
    // A missing camera is not fatal: the null reference makes TickUpdate steer along the world
    // axes.
    tq::Log::Warning("{} ('{}')", kNoCameraWarning, GetGameObject().Name());
    m_Cam = nullptr;
  }
  m_Character = GetGameObject().GetComponent<GroundMechanics>();
}

void ControllerInputManager::TickUpdate() {
  GroundMechanics* character = m_Character.Get();
  if (!character) return; // before the start step, or a player built without locomotion
  if (!CanControl) {
    // The zero move is still sent every tick, because Move also does the ground check, the floor
    // snap and the damping of the animation parameters towards rest.
    character->Move(glm::vec3(0.0f), false);
    return;
  }
  const float h = tq::Input::GetAxis("Horizontal");
  const float v = tq::Input::GetAxis("Vertical");
  if (!m_Jump) m_Jump = tq::Input::GetButtonDown("Jump");
  if (const tq::Transform* cam = m_Cam.Get()) {
    const glm::vec3 forward = cam->Forward();
    const glm::vec3 flat(forward.x, 0.0f, forward.z);
    const float length = glm::length(flat);
    // Dividing by the flat length keeps camera pitch from slowing the player: looking 60 degrees
    // down leaves a length of 0.5, which is scaled back to 1.
    if (length > 1e-5f) m_CamForward = flat / length; // a camera looking straight down keeps the last heading
    m_Move = v * m_CamForward + h * cam->Right();
  } else {
    m_Move = v * glm::vec3(0.0f, 0.0f, 1.0f) + h * glm::vec3(1.0f, 0.0f, 0.0f);
  }
  // "Run" is a toggle, not a hold: each press switches the mode, and walk mode halves the move, so
  // a full stick forward gives 0.5.
  if (tq::Input::GetButtonDown("Run")) m_Run = !m_Run;
  m_Move *= m_Run ? 1.0f : 0.5f;
  character->Move(m_Move, m_Jump);
  m_Jump = false;
}

void ControllerInputManager::Reflect(tq::TypeRegistry& r) {
  r.Register<ControllerInputManager, tq::Behaviour>("ControllerInputManager")
      .Field("CanControl", &ControllerInputManager::CanControl)
      .Op("SetCanControl", &ControllerInputManager::SetCanControl)
      .Op("AddUpdate", &ControllerInputManager::AddUpdate)
      .Op("RemoveUpdate", &ControllerInputManager::RemoveUpdate);
}
