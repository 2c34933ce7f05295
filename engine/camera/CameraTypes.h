#pragma once

namespace tq {
/// Registers the camera components (VirtualCamera, OrbitCamera, CameraBrain), their records and
/// enums. Called once by the app at start.
void RegisterCameraTypes();
} // namespace tq
