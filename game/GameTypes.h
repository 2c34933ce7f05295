#pragma once
// The game's component types and command-line commands, handed to the engine at start.

#include "engine/app/CommandLine.h"

#include <vector>

/// Registers every game component type with the engine's type registry.
void RegisterGameTypes();
/// The game's own flags (e.g. --print-save).
std::vector<tq::AppCommand> GameCommands();
