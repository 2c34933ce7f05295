#pragma once
// Registers the IK components and their fields.

namespace tq {
void RegisterIkTypes();
} // namespace tq
