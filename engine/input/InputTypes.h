#pragma once
// Registers the input module's types with the type registry (enums scene files may name).

namespace tq {

/// Registers Key, TouchPhase, GamepadAxis and GamepadButton by name. Idempotent.
void RegisterInputTypes();

} // namespace tq
