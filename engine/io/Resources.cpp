/*
 * Finds assets by type and name for the running world: a cached asset is handed back as it is,
 * otherwise the loader registered for its type makes it and the result is kept. The folder and the
 * cache belong to the world, while the loader table is one static map. Changing the folder empties
 * the cache, so nothing from the old folder is returned.
 */
#include "engine/io/Resources.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <fmt/format.h>

namespace tq {
namespace {
// Each world loads from its own content folder into its own cache.
struct Content {
  std::filesystem::path root = "content";
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>> cache;
};

Content& TheContent() { return World::Running().Ensure<Content>(); }
} // namespace

void Resources::SetContentRoot(std::filesystem::path root) {
  TheContent().root = std::move(root);
  ClearCache();
}

const std::filesystem::path& Resources::ContentRoot() { return TheContent().root; }

std::map<std::type_index, Resources::Loader>& Resources::Loaders() {
  static std::map<std::type_index, Loader> loaders;
  return loaders;
}

std::size_t Resources::UnloadUnusedAssets() {
  // The cache's own reference is the only one left for an asset nobody uses.
  const std::size_t dropped =
      std::erase_if(Cache(), [](const auto& entry) { return entry.second && entry.second.use_count() == 1; });
  Log::Debug("Resources: {} unused asset(s) unloaded", dropped);
  return dropped;
}

std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>>& Resources::Cache() {
  return TheContent().cache;
}

Result<std::shared_ptr<Asset>> Resources::Load(std::type_index type, const std::string& name) {
  auto key = std::make_pair(type, name);
  // The cache is searched before the loader and name checks, so an asset put there by Add is found
  // even when its type has no loader.
  if (auto it = Cache().find(key); it != Cache().end()) return it->second;
  auto loader = Loaders().find(type);
  if (loader == Loaders().end()) return Error{fmt::format("no loader for assets like '{}'", name)};
  // Joined to a folder, names such as '../a' or '/a' would lead outside it.
  if (name.empty() || name.find("..") != std::string::npos || name.front() == '/')
    return Error{fmt::format("'{}' is not a resource name", name)};
  auto r = loader->second(name);
  if (!r) return r;
  r.Value()->name = name;
  Cache()[key] = r.Value();
  return r;
}

} // namespace tq
