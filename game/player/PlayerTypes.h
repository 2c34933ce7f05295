#pragma once
// Registers the player's locomotion, control input, roster and IK component types.

void RegisterPlayerTypes();
