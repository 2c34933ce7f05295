#pragma once
// What a field reader needs from the file being loaded: references by path and assets by name.

#include "engine/core/Asset.h"
#include "engine/core/Object.h"
#include "engine/core/Result.h"

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <typeindex>

namespace tq {

class TypeInfo;

class LoadContext {
public:
  virtual ~LoadContext() = default;
  /// Resolves a reference value ({"ref": "Root/Child#Type"} or null) to an object of the file.
  /// `expected` is the component type wanted, or nullptr for a GameObject. A null value gives nullptr.
  virtual Result<Object*> ResolveReference(const nlohmann::json& value, const TypeInfo* expected) = 0;
  /// Resolves a target path ("Root/Child" or "Root/Child#Type") of an event list entry.
  virtual Result<Object*> ResolveTarget(std::string_view path) = 0;
  /// Loads an asset of the given type by resource name.
  virtual Result<std::shared_ptr<Asset>> ResolveAsset(std::type_index type, const std::string& name) = 0;
};

} // namespace tq
