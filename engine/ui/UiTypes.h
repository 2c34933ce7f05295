#pragma once
// Registration of the UI module's component types, enums, records and the sprite loader.

namespace tq {

/// Registers every UI component with its fields and operations so scene files can configure them,
/// and the sprite loader (content/sprites/<name>.png). Called once by the application; calling
/// it again re-registers the same descriptions.
void RegisterUiTypes();

} // namespace tq
