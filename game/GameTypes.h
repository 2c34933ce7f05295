#pragma once
// The game's component types, command-line commands and content checks, handed to the engine at start.

#include "engine/app/CommandLine.h"
#include "engine/app/ContentCheck.h"

#include <vector>

/// Registers every game component type with the engine's type registry.
void RegisterGameTypes();
/// The game's own flags (e.g. --print-save).
std::vector<tq::AppCommand> GameCommands();
/// The game's checks of its scenes for --check (e.g. dialogue texts missing from the language tables).
std::vector<tq::SceneCheck> GameContentChecks();
