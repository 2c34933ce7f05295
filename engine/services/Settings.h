#pragma once
// Deployment settings: ad unit and app ids, tracking ids, store links, the app's name, package
// and versions, endpoints, the privacy-policy address and the test-ad network's behaviour.
//
// Each setting has a name (the key in the files) and an environment variable. Later sources win:
// the built-in default, the committed file (content/settings.json), the user file (settings.json
// in the data folder), the environment variable. Secrets (keystore passwords and paths, the
// Chartboost signature) are taken only from the user file and the environment, read as empty
// otherwise, and are never logged or shown: Describe masks them.
//
// The world holds one Settings as a service; components read it through Settings::Of.

#include "engine/core/Result.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tq {

class Component;

struct SettingInfo {
  std::string_view name;     ///< key in the settings files ("AdmobBannerId")
  std::string_view variable; ///< environment variable ("TORQWAY_ADMOB_BANNER_ID")
  std::string_view defaultValue;
  bool secret = false;
  std::string_view meaning; ///< one line for the README and --help-settings
};

class Settings {
public:
  static constexpr std::string_view kFileName = "settings.json";
  using Environment = std::function<std::optional<std::string>(std::string_view name)>;

  /// Every known setting, in documentation order.
  static const std::vector<SettingInfo>& Known();
  /// The process environment.
  static Environment ProcessEnvironment();
  /// The settings of the world `component` runs in; nullptr when it has none.
  static const Settings* Of(const Component& component);

  /// Built-in defaults only.
  Settings();
  /// Reads the committed file (optional; when present a JSON object of texts and numbers), then the
  /// user file (optional; a damaged one is skipped with a warning and left as it is), then the
  /// environment. Unknown names and secrets in the committed file are warned about by name.
  static Result<Settings> Load(const std::filesystem::path& committedFile, const std::filesystem::path& userFile,
                               const Environment& environment);

  /// The value of a known setting (asserts the name is known).
  const std::string& Get(std::string_view name) const;
  /// The value as a number; `fallback` (with a warning) when it is not one.
  int GetInt(std::string_view name, int fallback = 0) const;
  float GetFloat(std::string_view name, float fallback = 0.0f) const;
  /// Where the value came from: "default", a file path, or the environment variable's name.
  const std::string& Source(std::string_view name) const;
  /// "name = value (source)" per setting; secrets show only whether they are set.
  std::vector<std::string> Describe() const;
  /// Tests and tools: set a value directly (source "override").
  void Override(std::string_view name, std::string value);

private:
  struct Entry {
    const SettingInfo* info = nullptr;
    std::string value;
    std::string source;
  };
  Entry& Find(std::string_view name);
  const Entry& Find(std::string_view name) const;
  Result<void> ApplyFile(const std::filesystem::path& file, bool committed);

  std::vector<Entry> m_entries;
};

} // namespace tq
