#pragma once
// Registers the camera rig's component types.

void RegisterPresentationTypes();
