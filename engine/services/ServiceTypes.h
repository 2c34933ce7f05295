#pragma once
// Registers the services module's component types (the ad test panel).

namespace tq {

void RegisterServiceTypes();

} // namespace tq
