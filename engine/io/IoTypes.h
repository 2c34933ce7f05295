#pragma once

namespace tq {
/// Registers the io module's asset loaders (templates). Called once by the app.
void RegisterIoTypes();
} // namespace tq
