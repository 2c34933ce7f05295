#pragma once
// Registers the advertising module's component types.

void RegisterAdsTypes();
