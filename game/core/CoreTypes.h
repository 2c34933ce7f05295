#pragma once
// Registration of the game-core components (hub, HUD, fader) with the type registry.

/// Registers GameManager, UIManager and Fading with their fields and operations. Start-up.
void RegisterCoreTypes();
