#pragma once
// A field that names an asset; the loader fills in the loaded asset.

#include <memory>
#include <string>

namespace tq {

template <typename T> struct AssetRef {
  std::string name;
  std::shared_ptr<T> asset;
  T* Get() const { return asset.get(); }
  explicit operator bool() const { return asset != nullptr; }
};

} // namespace tq
