#pragma once
// Registers the character looks and the character showcase components.

namespace tq {
void RegisterCharacterTypes();
} // namespace tq
