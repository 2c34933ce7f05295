#pragma once
// The torqway program: reads the command line, sets up the engine and runs the frame loop.

#include "engine/app/CommandLine.h"
#include "engine/app/ContentCheck.h"

#include <functional>
#include <vector>

namespace tq {

struct AppConfig {
  /// Registers the game's component types (after the engine's).
  std::function<void()> registerTypes;
  /// Extra flags of the game, run instead of the game when given.
  std::vector<AppCommand> commands;
  /// The game's checks over every scene, run by --check beside the engine's own.
  std::vector<SceneCheck> contentChecks;
  /// Content folder used when --content is not given.
  std::string defaultContentDir;
};

/// Runs the program and returns its exit code.
int RunApp(int argc, char** argv, const AppConfig& config);

/// Registers every engine module's types and asset loaders (idempotent).
void RegisterEngineTypes();

} // namespace tq
