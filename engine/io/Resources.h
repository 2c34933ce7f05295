#pragma once
// Assets by resource name, loaded once per world from its content folder and shared.
// The loaders are the program's own table, the same for every world.
//
// Each asset type registers a loader (Resources::RegisterLoader<Material>(...)); assets made in
// code (synthesised clips, built-in materials) are added under a name with Resources::Add.

#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/Result.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>

namespace tq {

class Resources {
public:
  using Loader = std::function<Result<std::shared_ptr<Asset>>(const std::string& name)>;

  /// Folder holding build.json, scenes/, templates/ and the other asset folders.
  static void SetContentRoot(std::filesystem::path root);
  static const std::filesystem::path& ContentRoot();

  /// Registers how assets of type T are loaded by name (usually from ContentRoot()/<folder>/<name>.json).
  template <typename T>
  static void RegisterLoader(std::function<Result<std::shared_ptr<T>>(const std::string& name)> loader) {
    Loaders()[std::type_index(typeid(T))] =
        [loader = std::move(loader)](const std::string& name) -> Result<std::shared_ptr<Asset>> {
      auto r = loader(name);
      if (!r) return Error{r.ErrorMessage()};
      return std::shared_ptr<Asset>(std::move(r.Value()));
    };
  }

  /// Makes an asset made in code loadable under `name`.
  template <typename T> static void Add(const std::string& name, std::shared_ptr<T> asset) {
    asset->name = name;
    Cache()[{std::type_index(typeid(T)), name}] = std::move(asset);
  }

  /// Loads (or returns the cached) asset; the error names the file.
  static Result<std::shared_ptr<Asset>> Load(std::type_index type, const std::string& name);

  /// Typed load; logs the error and returns nullptr on failure.
  template <typename T> static std::shared_ptr<T> Load(const std::string& name) {
    auto r = Load(std::type_index(typeid(T)), name);
    if (!r) {
      Log::Error(r.ErrorMessage());
      return nullptr;
    }
    return std::dynamic_pointer_cast<T>(r.Value());
  }

  /// Forgets every cached asset (content changed, or between tests).
  static void ClearCache() { Cache().clear(); }
  /// Drops the cached assets nothing else holds any more; returns how many. The next Load reads
  /// them again.
  static std::size_t UnloadUnusedAssets();

private:
  static std::map<std::type_index, Loader>& Loaders();
  static std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>>& Cache();
};

} // namespace tq
