/*
 * Holds the active virtual cameras and brains of a world and advances them once per late update.
 * Cameras and brains enter and leave through Register and Unregister, and Step then moves the
 * cameras before the brains, so a brain chooses among placements already computed for this frame.
 */
#include "engine/camera/CameraSystem.h"

#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <algorithm>

namespace tq {

CameraSystem* CameraSystem::Of(const Component& component) {
  World* world = component.GetWorld();
  CameraSystem* system = world ? world->TryGet<CameraSystem>() : nullptr;
  if (!system)
    Log::Warning("'{}': this world has no camera system, so its cameras do not move the view",
                 component.GetGameObject().Name());
  return system;
}

void CameraSystem::Register(VirtualCamera& camera) {
  // Removing first keeps a camera from being listed twice; registering again moves it to the end
  // with a newer stamp.
  Unregister(camera);
  camera.SetActivationStamp(m_nextStamp++);
  m_cameras.emplace_back(&camera);
}

void CameraSystem::Unregister(VirtualCamera& camera) {
  // References whose object is gone are swept out on the same pass.
  std::erase_if(m_cameras, [&](const Ref<VirtualCamera>& c) { return c.Get() == &camera || !c; });
}

void CameraSystem::Register(CameraBrain& brain) {
  Unregister(brain);
  m_brains.emplace_back(&brain);
}

void CameraSystem::Unregister(CameraBrain& brain) {
  std::erase_if(m_brains, [&](const Ref<CameraBrain>& b) { return b.Get() == &brain || !b; });
}

void CameraSystem::Step(float deltaTime) {
  // Snapshots: a camera's update may not, but a brain's activation event may, change the lists.
  // (Kept between frames, so a steady frame allocates nothing.)
  m_cameraSnapshot.assign(m_cameras.begin(), m_cameras.end());
  for (const auto& camera : m_cameraSnapshot)
    if (VirtualCamera* c = camera.Get()) c->UpdateCameraState(deltaTime);
  m_brainSnapshot.assign(m_brains.begin(), m_brains.end());
  // Brains get the live camera list, not the snapshot, so a change made by one brain's event is
  // seen by the next brain.
  for (const auto& brain : m_brainSnapshot)
    if (CameraBrain* b = brain.Get()) b->UpdateBrain(deltaTime, m_cameras);
}

void CameraSystem::OnLateUpdate(World& world) { Step(world.GetClock().deltaTime); }

} // namespace tq
