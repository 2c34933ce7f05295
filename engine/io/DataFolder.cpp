/*
 * Chooses, creates and checks the folder for per-user data, and keeps the chosen path in the
 * running world. Resolve only decides, from an override and an environment lookup passed in as a
 * function, so it can run without the real environment. Prepare feeds its choice to Create, while
 * Locate stops at an absolute path. Current and SetCurrent are separate from this: neither
 * resolves anything, so SetCurrent has to run before Current gives a path.
 */
#include "engine/io/DataFolder.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fmt/format.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tq {
namespace {

namespace fs = std::filesystem;

// Folds an empty value into nullopt, so the callers need one test to fall through to the next
// source.
std::optional<std::string> NonEmpty(const DataFolder::Environment& environment, std::string_view name) {
  std::optional<std::string> value = environment(name);
  if (value && value->empty()) return std::nullopt;
  return value;
}

} // namespace

Result<DataFolder::Choice> DataFolder::Resolve(std::string_view override, const Environment& environment) {
  if (!override.empty()) return Choice{fs::path(override), "--data-dir"};
  if (auto dir = NonEmpty(environment, kEnvironmentVariable))
    return Choice{fs::path(*dir), std::string(kEnvironmentVariable)};
  // A relative path does not end the search: with XDG_DATA_HOME "data" and HOME "/home/u" the
  // choice is /home/u/.local/share plus the app folder.
  if (auto xdg = NonEmpty(environment, "XDG_DATA_HOME"); xdg && fs::path(*xdg).is_absolute())
    return Choice{fs::path(*xdg) / kAppFolder, "XDG_DATA_HOME"};
  if (auto home = NonEmpty(environment, "HOME"); home && fs::path(*home).is_absolute())
    return Choice{fs::path(*home) / ".local" / "share" / kAppFolder, "HOME"};
  return Error{fmt::format("no data folder: pass --data-dir or set {}, XDG_DATA_HOME or HOME to an absolute path",
                           kEnvironmentVariable)};
}

Result<fs::path> DataFolder::Create(const fs::path& folder, std::string_view source) {
  std::error_code ec;
  fs::path absolute = fs::absolute(folder, ec).lexically_normal();
  if (ec) return Error{fmt::format("data folder '{}' (from {}): {}", folder.string(), source, ec.message())};
  // A path written with a trailing slash has no filename after normalising, so "/a/b/" is cut to
  // "/a/b". The root itself is kept as it is.
  if (!absolute.has_filename() && absolute != absolute.root_path()) absolute = absolute.parent_path();

  // Walk down from the root so each missing level is made with 0700, not the umask default.
  fs::path partial;
  for (const fs::path& part : absolute) {
    if (part.empty()) continue;
    partial /= part;
    // EEXIST is also reported for a plain file; the folder test after the loop catches that for
    // the last level, and a file higher up makes the next mkdir fail.
    if (::mkdir(partial.c_str(), 0700) == 0 || errno == EEXIST) continue;
    if (errno == EACCES && fs::is_directory(partial, ec)) continue; // existing level we may not write
    return Error{fmt::format("data folder '{}' (from {}): cannot create '{}': {}", absolute.string(), source,
                             partial.string(), std::strerror(errno))};
  }
  if (!fs::is_directory(absolute, ec))
    return Error{fmt::format("data folder '{}' (from {}): exists and is not a folder", absolute.string(), source)};
  // Making files in a folder needs both write and search permission on it.
  if (::access(absolute.c_str(), W_OK | X_OK) != 0)
    return Error{
        fmt::format("data folder '{}' (from {}): not writable: {}", absolute.string(), source, std::strerror(errno))};
  return absolute;
}

Result<fs::path> DataFolder::Prepare(std::string_view override) {
  Result<Choice> choice = Resolve(override, ProcessEnvironment);
  if (!choice) return Error{choice.ErrorMessage()};
  return Create(choice->path, choice->source);
}

Result<fs::path> DataFolder::Locate(std::string_view override) {
  Result<Choice> choice = Resolve(override, ProcessEnvironment);
  if (!choice) return Error{choice.ErrorMessage()};
  std::error_code ec;
  fs::path absolute = fs::absolute(choice->path, ec).lexically_normal();
  if (ec)
    return Error{fmt::format("data folder '{}' (from {}): {}", choice->path.string(), choice->source, ec.message())};
  return absolute;
}

std::optional<std::string> DataFolder::ProcessEnvironment(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

namespace {
struct RunFolder {
  std::filesystem::path path;
};
} // namespace

const std::filesystem::path& DataFolder::Current() {
  // The function returns a reference, so the empty answer has to outlive the call.
  static const std::filesystem::path kNone;
  const World* world = World::TryRunning();
  const RunFolder* folder = world ? world->TryGet<RunFolder>() : nullptr;
  return folder ? folder->path : kNone;
}

void DataFolder::SetCurrent(std::filesystem::path folder) {
  World* world = World::TryRunning();
  if (!world) {
    Log::Error("DataFolder: no world is running to keep the data folder {}", folder.string());
    return;
  }
  world->Ensure<RunFolder>().path = std::move(folder);
}

} // namespace tq
