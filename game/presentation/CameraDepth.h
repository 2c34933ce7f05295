#pragma once
// Keeps the depth-texture mode of the camera on its own object at m_Depth, every frame.

#include "engine/core/Behaviour.h"

namespace tq {
class TypeRegistry;
} // namespace tq

class CameraDepth final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  /// DepthTextureMode bits: 0 none, 1 depth, 2 depth and normals, 4 motion vectors.
  int m_Depth = 0;

  void Update() override;
};
