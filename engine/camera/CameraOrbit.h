#pragma once
// One ring an orbit camera runs on: its height above the target and its radius around it.

namespace tq {

struct CameraOrbit {
  using IsFieldRecord = void;
  float Height = 0.0f; ///< metres above the target
  float Radius = 5.0f; ///< metres from the target's vertical axis
};

} // namespace tq
