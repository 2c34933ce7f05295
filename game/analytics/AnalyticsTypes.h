#pragma once
// Registers the analytics module's component types.

void RegisterAnalyticsTypes();
