#pragma once
// The settings asset "AddsDataSetting" (content/ads/AddsDataSetting.json): the object template
// that carries the build's Adds flags. Loaded on first use of Instance; none when the resource
// is missing or not such an asset (the error is logged).

#include "engine/core/Asset.h"
#include "engine/core/Result.h"

#include <memory>
#include <string>

class AddData final : public tq::Asset {
public:
  static constexpr const char* kResourceName = "AddsDataSetting";

  /// Name of the object template carrying Adds.
  std::string Adds;

  /// The loaded asset of the running content folder, or nullptr.
  static std::shared_ptr<AddData> Instance();
  /// The resource loader: content/ads/<name>.json, {"Adds": "<template name>"}.
  static tq::Result<std::shared_ptr<AddData>> Load(const std::string& name);
};
