#include "engine/io/Resources.h"

#include "engine/core/Log.h"

#include <fmt/format.h>

namespace tq {
namespace {
std::filesystem::path& Root() {
  static std::filesystem::path root = "content";
  return root;
}
} // namespace

void Resources::SetContentRoot(std::filesystem::path root) {
  Root() = std::move(root);
  ClearCache();
}

const std::filesystem::path& Resources::ContentRoot() { return Root(); }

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
  static std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>> cache;
  return cache;
}

Result<std::shared_ptr<Asset>> Resources::Load(std::type_index type, const std::string& name) {
  auto key = std::make_pair(type, name);
  if (auto it = Cache().find(key); it != Cache().end()) return it->second;
  auto loader = Loaders().find(type);
  if (loader == Loaders().end()) return Error{fmt::format("no loader for assets like '{}'", name)};
  if (name.empty() || name.find("..") != std::string::npos || name.front() == '/')
    return Error{fmt::format("'{}' is not a resource name", name)};
  auto r = loader->second(name);
  if (!r) return r;
  r.Value()->name = name;
  Cache()[key] = r.Value();
  return r;
}

} // namespace tq
