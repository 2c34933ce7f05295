#pragma once

namespace tq {
/// Registers the physics components, records and enums with the type registry (idempotent).
void RegisterPhysicsTypes();
} // namespace tq
