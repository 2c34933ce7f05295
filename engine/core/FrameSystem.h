#pragma once
// An engine module that takes part in the frame (input, physics, animation, rendering,
// preference flushing). The World calls these hooks at fixed points of World::RunFrame.

namespace tq {

class World;

class FrameSystem {
public:
  virtual ~FrameSystem() = default;
  /// Start of the frame: gather input, route UI events.
  virtual void OnInput(World&) {}
  /// After the behaviours' FixedUpdate of one fixed step: physics step, trigger enter/leave.
  virtual void OnFixedStep(World&, float /*fixedDelta*/) {}
  /// After routines: animation evaluation, root motion, state behaviours.
  virtual void OnAnimate(World&) {}
  /// After the behaviours' LateUpdate: the camera brain places the rendering camera.
  virtual void OnLateUpdate(World&) {}
  /// After LateUpdate and OnGUI: draw the frame.
  virtual void OnRender(World&) {}
  /// Last thing of the frame, after deferred destroys and a scene switch.
  virtual void OnEndFrame(World&) {}
  /// The application was paused (true) or resumed (false).
  virtual void OnApplicationPause(World&, bool /*paused*/) {}
  /// The run is ending.
  virtual void OnQuit(World&) {}
};

} // namespace tq
