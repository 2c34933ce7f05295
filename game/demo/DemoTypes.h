#pragma once
// Registration of the demo scenes' own components (Demo, Sample) with the type registry.

/// Registers DemoMarker, EventTimer and LogMessage with their fields and operations. Start-up.
void RegisterDemoTypes();
