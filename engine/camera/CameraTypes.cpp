/*
 * Describes the camera enum, records and components to the type registry, pairing each member with
 * a string name. The enum and the records come first, followed by the components that hold them as
 * fields. Runtime state such as placements, stamps and the last input is left out, so what is
 * registered here is the set of tunable values plus the switcher's two operations.
 */
#include "engine/camera/CameraTypes.h"

#include "engine/camera/CameraBrain.h"
#include "engine/camera/CameraSwitcher.h"
#include "engine/camera/OrbitCamera.h"
#include "engine/camera/OrbitCameraInput.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/reflect/TypeRegistry.h"

namespace tq {
namespace {

// T is deduced from the builder passed in, so the member pointers are taken from the very type
// being registered.
template <typename T> void VirtualCameraFields(TypeBuilder<T> b) {
  // The strings stand apart from the C++ member names: renaming a member does not change the name
  // the registry knows it by.
  b.Field("Priority", &T::Priority)
      .Field("Follow", &T::Follow)
      .Field("LookAt", &T::LookAt)
      .Field("FieldOfView", &T::FieldOfView)
      .Field("NearClipPlane", &T::NearClipPlane)
      .Field("FarClipPlane", &T::FarClipPlane)
      .Field("FollowOffset", &T::FollowOffset)
      .Field("OffsetInTargetAxes", &T::OffsetInTargetAxes)
      .Field("PositionDamping", &T::PositionDamping)
      .Field("DeadZoneWidth", &T::DeadZoneWidth)
      .Field("DeadZoneHeight", &T::DeadZoneHeight)
      .Field("AimDamping", &T::AimDamping);
}

} // namespace

void RegisterCameraTypes() {
  auto& registry = TypeRegistry::Get();
  // Each name is tied to an explicit number. The numbers follow a different starting point from
  // the switcher's cycle, which begins at EaseInOut and ends with Cut.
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
  // InputAxisName and InputAxisValue are alternatives for an orbit camera: the value is read only
  // while the name is empty.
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
  // One ring of an orbit camera. Three of these, TopRig, MiddleRig and BottomRig, shape the curve
  // the camera travels on.
  registry.RegisterRecord<CameraOrbit>("CameraOrbit")
      .Field("Height", &CameraOrbit::Height)
      .Field("Radius", &CameraOrbit::Radius);

  VirtualCameraFields(registry.Register<VirtualCamera, Behaviour>("VirtualCamera"));
  // VirtualCamera is given as the base type, so only the members OrbitCamera adds are listed here;
  // Priority, Follow, LookAt and the rest are registered on the base above.
  auto orbit = registry.Register<OrbitCamera, VirtualCamera>("OrbitCamera");
  orbit.Field("XAxis", &OrbitCamera::XAxis)
      .Field("YAxis", &OrbitCamera::YAxis)
      .Field("TopRig", &OrbitCamera::TopRig)
      .Field("MiddleRig", &OrbitCamera::MiddleRig)
      .Field("BottomRig", &OrbitCamera::BottomRig)
      .Field("CollideAgainst", &OrbitCamera::CollideAgainst)
      .Field("CollisionRadius", &OrbitCamera::CollisionRadius);
  // Orbit may stay empty, in which case the component looks for an OrbitCamera on its own object.
  registry.Register<OrbitCameraInput, Behaviour>("OrbitCameraInput")
      .Field("Orbit", &OrbitCameraInput::Orbit)
      .Field("TouchScale", &OrbitCameraInput::TouchScale)
      .Field("TouchLeftEdge", &OrbitCameraInput::TouchLeftEdge)
      .Field("MouseScale", &OrbitCameraInput::MouseScale)
      .Field("StickScale", &OrbitCameraInput::StickScale)
      .Field("StickAxisX", &OrbitCameraInput::StickAxisX)
      .Field("StickAxisY", &OrbitCameraInput::StickAxisY);
  registry.Register<CameraBrain, Behaviour>("CameraBrain")
      .Field("DefaultBlend", &CameraBrain::DefaultBlend)
      .Field("OnCameraActivated", &CameraBrain::OnCameraActivated);
  // Next and NextBlendStyle take no arguments and are registered as operations, which makes them
  // reachable by name as well as from C++. Start, Current and StyleTerm are not.
  registry.Register<CameraSwitcher, Behaviour>("CameraSwitcher")
      .Field("Cameras", &CameraSwitcher::Cameras)
      .Field("Brain", &CameraSwitcher::Brain)
      .Field("LivePriority", &CameraSwitcher::LivePriority)
      .Field("IdlePriority", &CameraSwitcher::IdlePriority)
      .Field("BlendTime", &CameraSwitcher::BlendTime)
      .Field("OnBlendStyleChanged", &CameraSwitcher::OnBlendStyleChanged)
      .Op("Next", &CameraSwitcher::Next)
      .Op("NextBlendStyle", &CameraSwitcher::NextBlendStyle);
}

} // namespace tq
