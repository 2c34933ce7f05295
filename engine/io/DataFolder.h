#pragma once
// The per-user folder that holds preferences, the save file, the device id and local logs.
//
// First match wins: the command-line override, then TORQWAY_DATA_DIR, then
// $XDG_DATA_HOME/torqway, then $HOME/.local/share/torqway. Empty variables count as unset, and a
// relative XDG_DATA_HOME or HOME is ignored as the XDG base-directory rules ask.

#include "engine/core/Result.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tq {

class DataFolder {
public:
  static constexpr std::string_view kEnvironmentVariable = "TORQWAY_DATA_DIR";
  static constexpr std::string_view kAppFolder = "torqway";

  /// Looks up an environment variable; nullopt when unset.
  using Environment = std::function<std::optional<std::string>(std::string_view name)>;

  /// The chosen folder and what chose it ("--data-dir", "TORQWAY_DATA_DIR", "XDG_DATA_HOME", "HOME").
  struct Choice {
    std::filesystem::path path;
    std::string source;
  };

  /// Picks the folder from `override` (empty = none) and `environment`; touches no file.
  static Result<Choice> Resolve(std::string_view override, const Environment& environment);
  /// Creates `folder` and any missing parents (new ones private to the user) and checks it is a
  /// writable folder; `source` names where the path came from in the error.
  static Result<std::filesystem::path> Create(const std::filesystem::path& folder, std::string_view source);
  /// Resolve() against the process environment, then Create(); the path returned is absolute.
  /// Engine host, once at start.
  static Result<std::filesystem::path> Prepare(std::string_view override);
  /// Resolve() against the process environment, made absolute; creates and checks nothing (for
  /// commands that only read, which must work on a read-only folder).
  static Result<std::filesystem::path> Locate(std::string_view override);
  /// The process environment, for Resolve().
  static std::optional<std::string> ProcessEnvironment(std::string_view name);

  /// The running world's data folder (set by the engine after Prepare; empty before). Game code
  /// reads it.
  static const std::filesystem::path& Current();
  static void SetCurrent(std::filesystem::path folder);
};

} // namespace tq
