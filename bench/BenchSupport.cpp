#include "bench/BenchSupport.h"

#include "engine/app/App.h"
#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/io/BuildList.h"
#include "engine/io/SceneManager.h"
#include "game/GameTypes.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>

namespace tq::bench {

void WithGarage(benchmark::State& state, const std::function<void(Engine&)>& body) {
  Log::SetConsoleEnabled(false);
  static const bool registered = [] {
    RegisterEngineTypes();
    RegisterGameTypes();
    return true;
  }();
  (void)registered;
  std::string folder = (std::filesystem::temp_directory_path() / "torqway-bench-XXXXXX").string();
  if (!::mkdtemp(folder.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  {
    EngineSetup setup;
    setup.content = TORQWAY_CONTENT_DIR;
    setup.dataFolder = folder;
    setup.seed = 1;
    auto engine = Engine::Create(std::move(setup));
    if (!engine || !engine.Value()->Start(engine.Value()->Scenes().Build().IndexOf("Garage"))) {
      state.SkipWithError(engine ? "the Garage did not start" : engine.ErrorMessage().c_str());
    } else {
      engine.Value()->Run(120); // past start-up and the fade
      body(*engine.Value());
    }
  }
  std::filesystem::remove_all(folder);
  Log::SetConsoleEnabled(true);
}

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace tq::bench
