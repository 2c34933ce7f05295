#pragma once
// Keeps the world's virtual cameras and camera brains, and in the late step (after every
// behaviour's LateUpdate) updates each active virtual camera once, then lets each brain pick
// and blend. Add it with world.AddSystem(system, SystemRank::Cameras).

#include "engine/core/FrameSystem.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <vector>

namespace tq {

class CameraBrain;
class Component;
class VirtualCamera;

class CameraSystem final : public FrameSystem {
public:
  /// The camera system of `component`'s world, or nullptr (with a warning naming the object).
  static CameraSystem* Of(const Component& component);

  /// A virtual camera became active and enabled; it is stamped as the latest one. Camera only.
  void Register(VirtualCamera& camera);
  /// A virtual camera stopped taking part. Camera only.
  void Unregister(VirtualCamera& camera);
  void Register(CameraBrain& brain);
  void Unregister(CameraBrain& brain);

  /// The virtual cameras taking part, in registration order (destroyed ones read as none).
  const std::vector<Ref<VirtualCamera>>& Cameras() const { return m_cameras; }
  /// Moves every camera and brain for this frame; `deltaTime` in game seconds. The frame calls it.
  void Step(float deltaTime);

  void OnLateUpdate(World& world) override;

private:
  std::vector<Ref<VirtualCamera>> m_cameras;
  std::vector<Ref<CameraBrain>> m_brains;
  std::vector<Ref<VirtualCamera>> m_cameraSnapshot; // what Step walks
  std::vector<Ref<CameraBrain>> m_brainSnapshot;
  std::uint64_t m_nextStamp = 1;
};

} // namespace tq
