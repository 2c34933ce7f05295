// The input script reader: any file gives a script or errors naming the file and the JSON path,
// and the script it gives stays small whatever the frame counts say.
#include "engine/app/InputScript.h"
#include "engine/core/Log.h"
#include "engine/io/JsonFile.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tq::Log::SetConsoleEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  tq::Result<nlohmann::json> doc = tq::JsonFile::Parse(text, "fuzz.json");
  if (!doc) return 0;
  tq::Result<tq::InputScript> script = tq::InputScript::Parse(*doc, "fuzz.json");
  if (script && script->EventCount() != doc->size()) std::abort();
  return 0;
}
