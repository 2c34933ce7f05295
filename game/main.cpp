// torqway: the car-workshop game.

#include "engine/app/App.h"
#include "game/GameTypes.h"

// Only fills in the configuration, which must be complete before RunApp; the result of RunApp
// becomes the exit code.
int main(int argc, char** argv) {
  tq::AppConfig config;
  config.registerTypes = &RegisterGameTypes;
  config.commands = GameCommands();
  config.contentChecks = GameContentChecks();
  config.defaultContentDir = TORQWAY_CONTENT_DIR;
  return tq::RunApp(argc, argv, config);
}
