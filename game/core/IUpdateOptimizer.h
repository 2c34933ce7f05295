#pragma once
// A component that does its per-frame work from the tick broadcast of GameManager instead of a
// frame callback of its own: AddUpdate when enabled, RemoveUpdate when disabled.

class IUpdateOptimizer {
public:
  virtual ~IUpdateOptimizer() = default;
  /// Puts this component's TickUpdate on the tick broadcast. Called from OnEnable.
  virtual void AddUpdate() = 0;
  /// Takes it off again; does nothing once the hub is gone. Called from OnDisable.
  virtual void RemoveUpdate() = 0;
  /// The per-frame work, called by the tick broadcast once per rendered frame.
  virtual void TickUpdate() = 0;
};
