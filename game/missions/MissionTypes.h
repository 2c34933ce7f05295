#pragma once
// Registration of the mission components with the type registry.

/// Registers Activity, ActivityManager and the guidance markers. Start-up.
void RegisterMissionTypes();
