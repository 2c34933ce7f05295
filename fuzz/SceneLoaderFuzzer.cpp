// The scene and template loader: any file gives a scene, a template or a list of errors naming
// the file and the JSON path, never an abort. Templates named by a scene are the game's own.
#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/JsonFile.h"
#include "engine/io/Resources.h"
#include "engine/io/SceneLoader.h"
#include "engine/io/Template.h"
#include "game/GameTypes.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tq::Log::SetConsoleEnabled(false);
  tq::RegisterEngineTypes();
  RegisterGameTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  tq::Result<nlohmann::json> doc = tq::JsonFile::Parse(text, "fuzz.json");
  if (!doc) return 0;
  tq::World world;
  tq::Resources::SetContentRoot(TORQWAY_CONTENT_DIR);
  tq::SceneLoader::Errors errors;
  auto scene = tq::SceneLoader::Load(*doc, "fuzz.json", "Fuzz", 0, &errors);
  if (scene.Ok() != errors.empty()) std::abort(); // a scene comes with no errors, a failure with some

  auto parsed = tq::Template::Parse(*doc, "fuzz.json");
  if (parsed) {
    if (parsed.Value()->name.empty()) parsed.Value()->name = "Fuzz";
    (void)tq::SceneLoader::CheckTemplate(*parsed.Value());
  }
  return 0;
}
