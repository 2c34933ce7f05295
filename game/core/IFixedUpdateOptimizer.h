#pragma once
// The fixed-step counterpart of IUpdateOptimizer: work run once per physics step from the
// fixed-tick broadcast of GameManager.

class IFixedUpdateOptimizer {
public:
  virtual ~IFixedUpdateOptimizer() = default;
  /// Puts this component's FixedTickUpdate on the fixed-tick broadcast. Called from OnEnable.
  virtual void AddFixedUpdate() = 0;
  /// Takes it off again; does nothing once the hub is gone. Called from OnDisable.
  virtual void RemoveFixedUpdate() = 0;
  /// The per-step work, called by the fixed-tick broadcast once per physics step.
  virtual void FixedTickUpdate() = 0;
};
