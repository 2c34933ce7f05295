#pragma once

namespace tq {
/// Registers the localisation components (LocalizedLabel, SetLanguage) and their records.
/// Called once by the app at start.
void RegisterLocalizationTypes();
} // namespace tq
