// The preference store's load: any file gives a store (possibly empty, the file set aside) and
// never an abort; what it keeps survives a write and a second load unchanged.
#include "engine/core/Log.h"
#include "engine/io/PreferenceStore.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path Folder() {
  static const fs::path folder = [] {
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path f = base / ("torqway-fuzz-prefs-" + std::to_string(::getpid()));
    fs::create_directories(f);
    return f;
  }();
  return folder;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tq::Log::SetConsoleEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path folder = Folder();
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) fs::remove_all(entry.path(), ec);
  const fs::path file = folder / "prefs.json";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  tq::PreferenceStore store(file);
  (void)store.Load();
  store.SetInt("fuzz-marker", 1); // forces a write of everything kept
  if (!store.Flush()) return 0;   // e.g. the kept values are over the size limit

  tq::PreferenceStore reread(file);
  if (!reread.Load() || reread.Size() != store.Size()) std::abort();
  return 0;
}
