#pragma once

namespace tq {
/// Registers the render module's components, records and enums with the type registry and its
/// asset loaders (materials, models) with Resources. Called once by the app at start.
void RegisterRenderTypes();
} // namespace tq
