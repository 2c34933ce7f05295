#pragma once
// A component with an enabled flag and the lifecycle callbacks the world calls.
//
// Callback order (see World::RunFrame): Awake and OnEnable when the object first becomes active,
// Start before the first frame, then each frame FixedUpdate (per fixed step), Update, LateUpdate
// and OnGUI; OnDisable when deactivated or disabled, OnDestroy when destroyed.

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace tq {

class Collider;
struct Collision;
class World;

class Behaviour : public Component {
public:
  /// Whether the behaviour wants its callbacks; its object must also be active to get them.
  bool Enabled() const { return m_enabled; }
  /// Enabling an active object's behaviour calls OnEnable (and Start before its next frame).
  void SetEnabled(bool enabled);
  /// Enabled and its object active in the hierarchy.
  bool IsActiveAndEnabled() const;

  /// Starts a routine on this behaviour; it runs at once up to its first wait.
  /// Logs a warning and returns an empty handle when the object is inactive.
  RoutineHandle StartRoutine(Routine routine);
  /// Ends one routine started on this behaviour.
  void StopRoutine(const RoutineHandle& handle);
  /// Ends every routine started on this behaviour.
  void StopAllRoutines();

  /// Calls the operation registered under `operation` on this behaviour after `seconds` of game time.
  void Invoke(std::string_view operation, float seconds);
  /// Cancels every pending delayed call of this behaviour.
  void CancelInvoke();

  // Lifecycle callbacks, called by the world only.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnGUI() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  /// A solid collider of this object (or of its body) started or stopped touching another.
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  /// After the animation controller on this object evaluated. A behaviour that overrides it
  /// takes the root motion itself (Animator::DeltaPosition); the controller then applies none.
  virtual void OnAnimatorMove();
  virtual void OnApplicationPause(bool) {}

  /// Runs OnAnimatorMove; true when this behaviour overrides it. Called by the animation controller.
  bool RunAnimatorMove();

private:
  friend class World;
  bool m_baseAnimatorMoveRan = false;
  bool m_enabled = true;
  bool m_awoken = false;
  bool m_started = false;
  bool m_callbacksOn = false; // between OnEnable and OnDisable
  bool m_startQueued = false;
  std::size_t m_slot = static_cast<std::size_t>(-1); // index in the world's behaviour list
};

} // namespace tq
