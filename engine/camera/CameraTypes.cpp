#include "engine/camera/CameraTypes.h"

#include "engine/camera/CameraBrain.h"
#include "engine/camera/CameraSwitcher.h"
#include "engine/camera/OrbitCamera.h"
#include "engine/camera/OrbitCameraInput.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/reflect/TypeRegistry.h"

namespace tq {

void RegisterCameraTypes() {
  auto& registry = TypeRegistry::Get();
  registry.RegisterEnum<CameraBlendStyle>("CameraBlendStyle", {{"Cut", 0},
                                                               {"EaseInOut", 1},
                                                               {"EaseIn", 2},
                                                               {"EaseOut", 3},
                                                               {"HardIn", 4},
                                                               {"HardOut", 5},
                                                               {"Linear", 6},
                                                               {"Custom", 7}});
  registry.RegisterRecord<CameraBlendDefinition>("CameraBlendDefinition")
      .Field("style", &CameraBlendDefinition::style)
      .Field("time", &CameraBlendDefinition::time)
      .Field("customCurve", &CameraBlendDefinition::customCurve);
  registry.RegisterRecord<CameraAxis>("CameraAxis")
      .Field("Value", &CameraAxis::Value)
      .Field("MinValue", &CameraAxis::MinValue)
      .Field("MaxValue", &CameraAxis::MaxValue)
      .Field("Wrap", &CameraAxis::Wrap)
      .Field("MaxSpeed", &CameraAxis::MaxSpeed)
      .Field("AccelTime", &CameraAxis::AccelTime)
      .Field("DecelTime", &CameraAxis::DecelTime)
      .Field("InputAxisName", &CameraAxis::InputAxisName)
      .Field("InputAxisValue", &CameraAxis::InputAxisValue)
      .Field("InvertInput", &CameraAxis::InvertInput);
  registry.RegisterRecord<CameraOrbit>("CameraOrbit")
      .Field("Height", &CameraOrbit::Height)
      .Field("Radius", &CameraOrbit::Radius);

  VirtualCamera::Reflect(registry);
  OrbitCamera::Reflect(registry);
  OrbitCameraInput::Reflect(registry);
  CameraBrain::Reflect(registry);
  CameraSwitcher::Reflect(registry);
}

} // namespace tq
